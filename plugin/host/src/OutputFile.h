#pragma once

#include <memory>
#include <string>

namespace kelvane::host {

// The file the plug-in writes for one export and how it reaches the path chosen in the save dialog.
// A regular file, or one that does not exist yet, is written as a temporary file in the same folder
// that replaces it only when the export succeeded, so that a failed or killed export leaves the old
// file as it was (SIGTERM and SIGINT remove the temporary file; one killed otherwise leaves it,
// which never blocks a later export). An existing device or FIFO, or a link to one, is written
// directly; "-", and a path that names the file open as standard output or standard error
// (/dev/stdout), are written to a temporary file that is copied to that stream. A link to a regular
// file keeps the link and replaces its target.
// The temporary file stays open from its creation to its end: the plug-in is given the name of that
// descriptor (/proc/self/fd/N) where the system has one, never the file's name, and the host reads
// it back through the descriptor, so that whoever replaces the name in between (by a link to another
// file) makes nothing written there; the rename over the target checks that the name still leads to
// the host's own file.
class OutputFile {
public:
    // Prepares the way to target; problem() tells why there is none.
    explicit OutputFile(const std::string& target);
    // Removes the temporary file unless commit moved it into place.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Why the target cannot be written, naming it; empty when it can.
    const std::string& problem() const { return problem_; }
    // The path the plug-in opens.
    const std::string& pluginPath() const { return pluginPath_; }
    // Puts what the plug-in wrote in place; returns why that failed, naming the target, or "".
    std::string commit();

private:
    void createTemporary(const std::string& pattern, bool anonymous);
    void removeName();
    std::string copyToStream();
    std::string renameOverTarget();

    std::string target_;
    std::string pluginPath_;
    int stream_; // the standard stream that the target names, or -1
    int descriptor_ =
        -1; // the temporary file, open for reading and writing; -1 when the plug-in writes the target
    // The temporary file's name while it has one; owned here, and read by the signal handler.
    std::unique_ptr<char[]> temporaryName_;
    int cleanupSlot_ = -1;
    std::string problem_;
};

} // namespace kelvane::host
