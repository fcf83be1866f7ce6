/*
 * Decides where an export is written and moves the result to its target. The constructor picks one
 * of three ways: straight to a device or FIFO, through a temporary file beside the target, or
 * through one in the temporary folder for a standard stream. The plug-in then writes to
 * pluginPath(), and commit() renames or copies the temporary file. A caller checks problem() first
 * and calls commit() only after a successful export; without it the destructor discards the
 * temporary file.
 */
#include "OutputFile.h"

#include "SaveDialog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::host {

namespace {

namespace fs = std::filesystem;

std::string reason() {
    return std::strerror(errno);
}

// The mode a new file gets: that of the file it replaces, otherwise what the umask allows.
mode_t newFileMode(const std::string& replaced) {
    // The mask 07777 drops the file type and keeps the permission bits, so 0100640 gives 0640. The
    // umask can be read only by setting it, hence the second call that puts it back; a umask of
    // 022 gives 0644.
    struct stat status {};
    if (stat(replaced.c_str(), &status) == 0) {
        return status.st_mode & 07777;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int file, const std::string& text) {
    // write may accept only part of the text, as pipes often do, so the loop goes on from done. An
    // interrupted call is simply repeated.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(file, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Copies the file at path to the open file stream; false with errno set when that fails.
bool copyToStream(const std::string& path, int stream) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return writeAll(stream, text);
}

} // namespace

int standardStreamOf(const std::string& path) {
    if (path == standardOutputName) {
        return STDOUT_FILENO;
    }
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) {
        return -1;
    }
    // Device and inode together identify a file whatever path leads to it. If both streams are
    // open on the same file, standard output wins.
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open {};
        if (fstat(stream, &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
            return stream;
        }
    }
    return -1;
}

OutputFile::OutputFile(const std::string& target) : target_(target), stream_(standardStreamOf(target)) {
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (stream_ < 0 && fs::exists(status) && !fs::is_regular_file(status)) {
        pluginPath_ = target;
        return;
    }
    // A link to a regular file is kept: its target is replaced. A standard stream is written when the
    // export succeeded, from a file in the temporary folder.
    const fs::path replaced = stream_ >= 0 ? fs::path() : fs::weakly_canonical(target, error);
    // The temporary file shares the target's folder because rename cannot cross file systems.
    const fs::path folder = stream_ >= 0 ? fs::temp_directory_path(error) : replaced.parent_path();
    const std::string name = stream_ >= 0 ? "kelvane-host" : replaced.filename().string();
    std::string pattern = (folder / ("." + name + ".XXXXXX")).string();
    // mkostemp replaces the six X in pattern itself, so afterwards pattern holds the real path,
    // such as /music/.song.xml.a1B2c3.
    const int file = mkostemp(pattern.data(), O_CLOEXEC);
    if (file < 0) {
        problem_ = "cannot write " + target + ": cannot create a temporary file in " + folder.string() +
                   ": " + reason();
        return;
    }
    // mkostemp creates the file with mode 0600, which the rename would otherwise carry over to the
    // target.
    fchmod(file, newFileMode(replaced.string()));
    close(file);
    temporary_ = pattern;
    pluginPath_ = pattern;
    if (stream_ < 0) {
        // From here target_ is the resolved path, so the rename in commit replaces the linked file
        // and not the link.
        target_ = replaced.string();
    }
}

OutputFile::~OutputFile() {
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
    }
}

std::string OutputFile::commit() {
    // This is also the case after the constructor failed, so "" alone does not prove success;
    // problem() tells the two apart.
    if (temporary_.empty()) {
        return "";
    }
    if (stream_ >= 0) {
        return copyToStream(temporary_, stream_) ? "" : "cannot write " + target_ + ": " + reason();
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return "cannot replace " + target_ + ": " + reason();
    }
    // The name no longer belongs to this object, so the destructor must not unlink it. After a
    // copy to a stream it stays set and the file is removed.
    temporary_.clear();
    return "";
}

} // namespace kelvane::host
