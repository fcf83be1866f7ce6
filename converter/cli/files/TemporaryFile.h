#pragma once

#include "Problem.h"

#include <memory>
#include <string>
#include <string_view>

namespace vostrel::cli {

// A new file of the program's own, kept open from its creation to its end. Everything the program
// writes into it or reads back goes through that one descriptor, and the library is handed a name
// of the descriptor itself (/proc/self/fd/N) where the system has one, never the file's name again:
// whoever replaces the name in between cannot make the program write or read another file. The file
// never takes the name of one that exists, so files left behind by a killed run never stand in the
// way; it is removed when the object goes, and by SIGTERM and SIGINT (SignalCleanup), unless it was
// renamed over its target.
class TemporaryFile {
public:
    enum class Kind {
        // Named PREFIX.XXXXXX, to be renamed over another file at the end; it gets the permissions
        // the user's umask gives a new file.
        beside,
        // Only for this process: PREFIX.XXXXXX, readable by the user alone, whose name is removed at
        // once where the library can still open the file through its descriptor.
        anonymous,
    };

    TemporaryFile(Kind kind, const std::string& prefix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Whether the file was created; problem() says why not (the system's reason).
    bool isOpen() const { return descriptor_ >= 0; }
    const std::string& problem() const { return problem_; }
    // The file's name; empty once the name is removed or was never made.
    std::string path() const { return name_ ? std::string(name_.get()) : std::string(); }
    // The name under which the library opens the file.
    const std::string& libraryPath() const { return libraryPath_; }

    // The whole contents, read from the start; false (errno set) when a read fails.
    bool read(std::string& contents) const;
    // Replaces the contents; false (errno set) when a write fails.
    bool write(std::string_view contents);
    // Gives the file the permission bits of another file (those of the file it replaces).
    void copyPermissionsOf(const std::string& path);
    // Renames the file over the target, after checking that its name still leads to this file, and
    // keeps it there.
    Status renameOver(const std::string& target);

private:
    void removeName();
    // The name now belongs to another file (the target), or to nobody.
    void forgetName();

    int descriptor_ = -1;
    // Owned by this object and never moved, so that the signal handler may read it.
    std::unique_ptr<char[]> name_;
    int cleanupSlot_ = -1;
    std::string libraryPath_;
    std::string problem_;
};

// A prefix in the system's folder for temporary files: vostrel-NAME.
std::string systemTemporaryPrefix(const std::string& name);

} // namespace vostrel::cli
