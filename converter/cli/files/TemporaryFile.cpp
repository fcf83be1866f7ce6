#include "TemporaryFile.h"

#include "FileAccess.h"
#include "PathText.h"
#include "SignalCleanup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vostrel::cli {

namespace {

// Six letters or digits, different in every call and every process.
std::string uniqueEnding() {
    static const char characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof characters - 2);
    std::string ending(6, ' ');
    for (char& c : ending)
        c = characters[pick(generator)];
    return ending;
}

#ifdef _WIN32
int createExclusive(const std::string& path, TemporaryFile::Kind) {
    return _open(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
// Windows has no names for descriptors: the library opens the file by its name, which nobody can
// remove or rename while the program holds the file open.
std::string descriptorName(int) {
    return {};
}
int closeFile(int descriptor) {
    return _close(descriptor);
}
long readSome(int descriptor, char* buffer, unsigned size, std::size_t at) {
    if (_lseeki64(descriptor, static_cast<long long>(at), SEEK_SET) < 0)
        return -1;
    return _read(descriptor, buffer, size);
}
long writeSome(int descriptor, const char* bytes, unsigned size, std::size_t at) {
    if (_lseeki64(descriptor, static_cast<long long>(at), SEEK_SET) < 0)
        return -1;
    return _write(descriptor, bytes, size);
}
bool cutAt(int descriptor, std::size_t length) {
    return _chsize_s(descriptor, static_cast<long long>(length)) == 0;
}
void removeFile(const char* path) {
    std::remove(path);
}
#else
int createExclusive(const std::string& path, TemporaryFile::Kind kind) {
    const mode_t mode = kind == TemporaryFile::Kind::anonymous ? 0600 : 0666;
    return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
// The descriptor's own name, where the system offers one: it opens the file the descriptor holds,
// whatever became of the file's name. Whether it does is looked at once.
std::string descriptorName(int descriptor) {
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    static const bool offered = access(name.c_str(), F_OK) == 0;
    return offered ? name : std::string();
}
int closeFile(int descriptor) {
    return close(descriptor);
}
long readSome(int descriptor, char* buffer, unsigned size, std::size_t at) {
    return pread(descriptor, buffer, size, static_cast<off_t>(at));
}
long writeSome(int descriptor, const char* bytes, unsigned size, std::size_t at) {
    return pwrite(descriptor, bytes, size, static_cast<off_t>(at));
}
bool cutAt(int descriptor, std::size_t length) {
    return ftruncate(descriptor, static_cast<off_t>(length)) == 0;
}
void removeFile(const char* path) {
    unlink(path);
}
#endif

} // namespace

TemporaryFile::TemporaryFile(Kind kind, const std::string& prefix) : prefix_(prefix) {
    if (kind == Kind::named || !openUnnamed(kind))
        openNamed(kind);
}

bool TemporaryFile::openUnnamed(Kind kind) {
// emscripten's file system takes O_TMPFILE for the folder itself: it opens the folder.
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    // The folder is the text before the last slash, without making a path: this runs for every output.
    const std::size_t slash = prefix_.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : prefix_.substr(0, std::max<std::size_t>(slash, 1));
    const mode_t mode = kind == Kind::anonymous ? 0600 : 0666;
    descriptor_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (descriptor_ < 0)
        return false;
    libraryPath_ = descriptorName(descriptor_);
    if (!libraryPath_.empty())
        return true;
    // Without a name of its descriptor the file could neither be opened by the library nor linked.
    closeFile(descriptor_);
    descriptor_ = -1;
#else
    (void)kind;
#endif
    return false;
}

void TemporaryFile::openNamed(Kind kind) {
    constexpr int attempts = 100;
    std::string candidate;
    for (int attempt = 0; attempt < attempts && descriptor_ < 0; ++attempt) {
        candidate = prefix_ + "." + uniqueEnding();
        descriptor_ = createExclusive(candidate, kind);
        if (descriptor_ < 0 && errno != EEXIST)
            break;
    }
    if (descriptor_ < 0) {
        problem_ = lastErrorText();
        return;
    }
    takeName(candidate);
    libraryPath_ = descriptorName(descriptor_);
    if (libraryPath_.empty())
        libraryPath_ = candidate;
    else if (kind == Kind::anonymous)
        removeName();
}

TemporaryFile::~TemporaryFile() {
#ifdef _WIN32
    // A file that is open cannot be removed on Windows.
    if (descriptor_ >= 0)
        closeFile(descriptor_);
    removeName();
#else
    removeName();
    if (descriptor_ >= 0)
        closeFile(descriptor_);
#endif
}

void TemporaryFile::takeName(const std::string& name) {
    name_ = std::make_unique<char[]>(name.size() + 1);
    std::memcpy(name_.get(), name.c_str(), name.size() + 1);
    cleanupSlot_ = registerForCleanup(name_.get());
}

void TemporaryFile::removeName() {
    if (!name_)
        return;
    removeFile(name_.get());
    forgetName();
}

void TemporaryFile::forgetName() {
    unregisterForCleanup(cleanupSlot_);
    cleanupSlot_ = -1;
    name_.reset();
}

bool TemporaryFile::read(std::string& contents) const {
    contents.clear();
    char buffer[65536];
    for (;;) {
        const long count = readSome(descriptor_, buffer, sizeof buffer, contents.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        contents.append(buffer, static_cast<std::size_t>(count));
        // A regular file gives fewer bytes than asked only at its end.
        if (count < static_cast<long>(sizeof buffer))
            return true;
    }
}

bool TemporaryFile::write(std::string_view contents) {
    constexpr std::size_t chunk = 1 << 20;
    const std::size_t length = contents.size();
    for (std::size_t at = 0; !contents.empty();) {
        const long count = writeSome(descriptor_, contents.data(),
                                     static_cast<unsigned>(std::min(contents.size(), chunk)), at);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        contents.remove_prefix(static_cast<std::size_t>(count));
        at += static_cast<std::size_t>(count);
    }
    // Cut off what an earlier, longer text left. The file is overwritten rather than emptied first:
    // a file system may write an emptied file's blocks out at once when it is closed (ext4 does).
    if (length < written_ && !cutAt(descriptor_, length))
        return false;
    written_ = length;
    return true;
}

bool TemporaryFile::clear() {
    return cutAt(descriptor_, 0);
}

void TemporaryFile::copyPermissionsOf(const std::string& path) {
#ifdef _WIN32
    (void)path;
#else
    struct stat status {};
    if (stat(path.c_str(), &status) == 0)
        fchmod(descriptor_, status.st_mode & 07777);
#endif
}

Status TemporaryFile::renameOver(const std::string& target) {
#ifndef _WIN32
    if (!name_) {
        // A file without a name becomes the target at once where there is none yet; else it takes a
        // name of its own first, renamed over the target then.
        if (linkat(AT_FDCWD, libraryPath_.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        if (errno != EEXIST)
            return Status::failure(lastErrorText());
        const Status named = linkName();
        if (!named.ok())
            return named;
    }
#endif
    const std::string name = path();
#ifdef _WIN32
    closeFile(descriptor_);
    descriptor_ = -1;
    std::error_code error;
    std::filesystem::rename(pathFromText(name), pathFromText(target), error);
    if (error)
        return Status::failure(error.message());
#else
    struct stat mine {};
    struct stat named {};
    if (fstat(descriptor_, &mine) != 0 || lstat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_dev != mine.st_dev || named.st_ino != mine.st_ino)
        return Status::failure("its temporary file " + name + " was replaced by another file");
    if (std::rename(name.c_str(), target.c_str()) != 0)
        return Status::failure(lastErrorText());
#endif
    forgetName();
    return {};
}

#ifndef _WIN32
Status TemporaryFile::linkName() {
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string candidate = prefix_ + "." + uniqueEnding();
        if (linkat(AT_FDCWD, libraryPath_.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            takeName(candidate);
            return {};
        }
        if (errno != EEXIST)
            break;
    }
    return Status::failure(lastErrorText());
}
#endif

std::string systemTemporaryPrefix(const std::string& name) {
    // The folder is looked up once: TMPDIR when it is set, else the system's folder in memory, else
    // its folder for temporary files.
    static const std::filesystem::path folder = [] {
        std::error_code error;
#ifndef _WIN32
        if (std::getenv("TMPDIR") == nullptr && access("/dev/shm", W_OK | X_OK) == 0)
            return std::filesystem::path("/dev/shm");
#endif
        const std::filesystem::path found = std::filesystem::temp_directory_path(error);
        return error ? std::filesystem::path(".") : found;
    }();
    return pathText(folder / pathFromText("vostrel-" + name));
}

} // namespace vostrel::cli
