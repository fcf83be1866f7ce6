#pragma once

#include "Problem.h"

#include <memory>
#include <string>
#include <string_view>

namespace vostrel::cli {

// A new file of the program's own, kept open from its creation to its end. Everything the program
// writes into it or reads back goes through that one descriptor, and the library is handed a name
// of the descriptor itself (/proc/self/fd/N) where the system has one, never a name in a folder:
// whoever could replace such a name cannot make the program write or read another file. Where the
// file system can, the file has no name at all (O_TMPFILE) until it is put in place, so that nothing
// is left behind by a kill; otherwise it is named PREFIX.XXXXXX, never the name of a file that
// exists, removed when the object goes and by SIGTERM and SIGINT (SignalCleanup) unless it was
// renamed over its target.
class TemporaryFile {
public:
    enum class Kind {
        // In the folder of PREFIX, to be put in place of another file at the end; it gets the
        // permissions the user's umask gives a new file.
        beside,
        // Only for this process, readable by the user alone; a name it gets is removed at once where
        // the library can still open the file through its descriptor.
        anonymous,
        // Named PREFIX.XXXXXX always, for another process that opens it by its name; it gets the
        // permissions the user's umask gives a new file.
        named,
    };

    TemporaryFile(Kind kind, const std::string& prefix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Whether the file was created; problem() says why not (the system's reason).
    bool isOpen() const { return descriptor_ >= 0; }
    const std::string& problem() const { return problem_; }
    // The file's name; empty while it has none.
    std::string path() const { return name_ ? std::string(name_.get()) : std::string(); }
    // The name under which the library opens the file.
    const std::string& libraryPath() const { return libraryPath_; }

    // The whole contents, read from the start; false (errno set) when a read fails.
    bool read(std::string& contents) const;
    // Replaces what the program wrote before (into a file that only the program writes); false
    // (errno set) when a write fails.
    bool write(std::string_view contents);
    // Empties the file, whoever wrote it (the library); false (errno set) when that fails.
    bool clear();
    // Gives the file the permission bits of another file (those of the file it replaces).
    void copyPermissionsOf(const std::string& path);
    // Puts the file in place of the target and keeps it there: links a file without a name to the
    // target, or renames a named one over it after checking that its name still leads to this file.
    Status renameOver(const std::string& target);

private:
    bool openUnnamed(Kind kind);
    void openNamed(Kind kind);
    // Gives a file without a name the name PREFIX.XXXXXX.
    Status linkName();
    void takeName(const std::string& name);
    void removeName();
    // The name now belongs to another file (the target), or to nobody.
    void forgetName();

    std::string prefix_;
    int descriptor_ = -1;
    // Owned by this object and never moved, so that the signal handler may read it.
    std::unique_ptr<char[]> name_;
    int cleanupSlot_ = -1;
    std::string libraryPath_;
    std::string problem_;
    // How many bytes the program wrote into the file last.
    std::size_t written_ = 0;
};

// A prefix in the folder for temporary files: vostrel-NAME in TMPDIR when it is set, else in the
// system's folder in memory (/dev/shm) where there is one, else in its folder for temporary files.
std::string systemTemporaryPrefix(const std::string& name);

} // namespace vostrel::cli
