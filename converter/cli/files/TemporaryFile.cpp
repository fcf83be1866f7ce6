#include "TemporaryFile.h"

#include "FileAccess.h"
#include "PathText.h"
#include "SignalCleanup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
    static const char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
    std::string ending(6, ' ');
    for (char& c : ending)
        c = kCharacters[pick(generator)];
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
bool rewind(int descriptor) {
    return _lseek(descriptor, 0, SEEK_SET) == 0;
}
long readSome(int descriptor, char* buffer, unsigned size) {
    return _read(descriptor, buffer, size);
}
long writeSome(int descriptor, const char* bytes, unsigned size) {
    return _write(descriptor, bytes, size);
}
bool empty(int descriptor) {
    return _chsize(descriptor, 0) == 0;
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
// whatever became of the file's name.
std::string descriptorName(int descriptor) {
    const std::string name = "/proc/self/fd/" + std::to_string(descriptor);
    return access(name.c_str(), F_OK) == 0 ? name : std::string();
}
int closeFile(int descriptor) {
    return close(descriptor);
}
bool rewind(int descriptor) {
    return lseek(descriptor, 0, SEEK_SET) == 0;
}
long readSome(int descriptor, char* buffer, unsigned size) {
    return ::read(descriptor, buffer, size);
}
long writeSome(int descriptor, const char* bytes, unsigned size) {
    return ::write(descriptor, bytes, size);
}
bool empty(int descriptor) {
    return ftruncate(descriptor, 0) == 0;
}
void removeFile(const char* path) {
    unlink(path);
}
#endif

} // namespace

TemporaryFile::TemporaryFile(Kind kind, const std::string& prefix) {
    constexpr int kAttempts = 100;
    std::string candidate;
    for (int attempt = 0; attempt < kAttempts && descriptor_ < 0; ++attempt) {
        candidate = prefix + "." + uniqueEnding();
        descriptor_ = createExclusive(candidate, kind);
        if (descriptor_ < 0 && errno != EEXIST)
            break;
    }
    if (descriptor_ < 0) {
        problem_ = lastErrorText();
        return;
    }
    name_ = std::make_unique<char[]>(candidate.size() + 1);
    std::memcpy(name_.get(), candidate.c_str(), candidate.size() + 1);
    cleanupSlot_ = registerForCleanup(name_.get());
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
    if (!rewind(descriptor_))
        return false;
    contents.clear();
    char buffer[65536];
    for (;;) {
        const long count = readSome(descriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        contents.append(buffer, static_cast<std::size_t>(count));
    }
}

bool TemporaryFile::write(std::string_view contents) {
    if (!empty(descriptor_) || !rewind(descriptor_))
        return false;
    constexpr std::size_t kChunk = 1 << 20;
    while (!contents.empty()) {
        const long count =
            writeSome(descriptor_, contents.data(), static_cast<unsigned>(std::min(contents.size(), kChunk)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        contents.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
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
    const auto isMine = [&mine](const struct stat& other) {
        return S_ISREG(other.st_mode) && other.st_dev == mine.st_dev && other.st_ino == mine.st_ino;
    };
    if (fstat(descriptor_, &mine) != 0 || lstat(name.c_str(), &named) != 0 || !isMine(named))
        return Status::failure("its temporary file " + name + " was replaced by another file");
    if (std::rename(name.c_str(), target.c_str()) != 0)
        return Status::failure(lastErrorText());
    forgetName();
    if (lstat(target.c_str(), &named) != 0 || !isMine(named))
        return Status::failure("its temporary file " + name + " was replaced by another file");
#endif
    forgetName();
    return {};
}

std::string systemTemporaryPrefix(const std::string& name) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return pathText((error ? std::filesystem::path(".") : folder) / pathFromText("vostrel-" + name));
}

} // namespace vostrel::cli
