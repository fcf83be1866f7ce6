#include "FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plim {

namespace {

constexpr char standardStreamName[] = "-";

// Guards against reading something that cannot be a MIDI file into memory whole.
constexpr long maxFileSize = 64L * 1024 * 1024;

std::string systemError() {
    return std::strerror(errno);
}

bool isDirectory(const std::string& path) {
#if defined(_WIN32)
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

// Opens a new, uniquely named file beside `path` for writing and tells its name.
std::FILE* openTemporary(const std::string& path, std::string& temporary) {
#if defined(_WIN32)
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".tmp" + std::to_string(_getpid()) + "-" + std::to_string(attempt);
        const int fd =
            _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0)
            return _fdopen(fd, "wb");
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
#else
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    // mkstemp makes the file private; the result gets the permissions any new file would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    temporary = name.data();
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr)
        close(fd);
    return f;
#endif
}

#if !defined(_WIN32)
// True when `file` is open as this process's standard output or standard error, as /dev/stdout is.
bool isStandardStream(const struct stat& file) {
    for (const int stream : {1, 2}) {
        struct stat info {};
        if (fstat(stream, &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino)
            return true;
    }
    return false;
}
#endif

// The regular file that a write to `path` replaces: `path` itself, or the file a link points to.
// Empty when `path` exists and is not a regular file, or is a standard stream, which is then
// written directly.
std::string replacedFile(const std::string& path) {
#if defined(_WIN32)
    return path;
#else
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return path;
    if (!S_ISREG(info.st_mode) || isStandardStream(info))
        return std::string();
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    const std::string target = resolved;
    std::free(resolved);
    return target;
#endif
}

bool writeAll(std::FILE* f, const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed;
}

// Appends, so that a standard stream that is a file keeps what the program wrote to it before.
bool writeDirectly(const std::string& path, const std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f == nullptr || !writeAll(f, text)) {
        error = "cannot write " + path + ": " + systemError();
        return false;
    }
    return true;
}

bool writeToStandardOutput(const std::string& text, std::string& error) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        error = "cannot write standard output: " + systemError();
        return false;
    }
    return true;
}

// The folder a file is in ("." for a bare name).
std::string folderOf(const std::string& path) {
#if defined(_WIN32)
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.find_last_of('/');
#endif
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool folderExists(const std::string& path) {
    return isDirectory(folderOf(path));
}

bool replaceFile(const std::string& from, const std::string& to) {
#if defined(_WIN32)
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
// Writes the text into a file without a name in the target's folder, then gives it a unique name
// there and at once renames it over path: the file has a name only between those two calls, so that
// a kill at any other moment (a signal, a file-size limit) leaves nothing behind.
bool writeUnnamed(int unnamed, const std::string& requested, const std::string& path, const std::string& text,
                  std::string& error) {
    std::FILE* f = fdopen(unnamed, "wb");
    if (f == nullptr) {
        close(unnamed);
        error = "cannot write " + requested + ": " + systemError();
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    if (!written) {
        error = "cannot write " + requested + ": " + systemError();
        std::fclose(f);
        return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
    std::string temporary;
    bool named = false;
    for (int attempt = 0; attempt < 100 && !named; ++attempt) {
        temporary = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        named = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
        if (!named && errno != EEXIST)
            break;
    }
    if (!named) {
        error = "cannot create a file beside " + path + ": " + systemError();
        std::fclose(f);
        return false;
    }
    if (std::fclose(f) != 0 || !replaceFile(temporary, path)) {
        error = "cannot write " + requested + ": " + systemError();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
#endif

} // namespace

ReadStatus readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const bool standardInput = path == standardStreamName;
    if (!standardInput && isDirectory(path)) {
        error = "is a directory";
        return ReadStatus::failed;
    }
#if defined(_WIN32)
    if (standardInput)
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::FILE* f = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        const bool missing = errno == ENOENT;
        error = systemError();
        return missing ? ReadStatus::missing : ReadStatus::failed;
    }
    bytes.clear();
    unsigned char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (bytes.size() > static_cast<std::size_t>(maxFileSize)) {
            if (!standardInput)
                std::fclose(f);
            error = "larger than " + std::to_string(maxFileSize / (1024 * 1024)) + " MiB";
            return ReadStatus::failed;
        }
    }
    const bool failed = std::ferror(f) != 0;
    if (!standardInput)
        std::fclose(f);
    if (failed) {
        error = "read error";
        return ReadStatus::failed;
    }
    return ReadStatus::ok;
}

bool writeOutputFile(const std::string& requested, const std::string& text, std::string& error) {
    if (requested == standardStreamName)
        return writeToStandardOutput(text, error);
    const std::string path = replacedFile(requested);
    if (path.empty())
        return writeDirectly(requested, text, error);
    if (!folderExists(path)) {
        error = "cannot write " + requested + ": the folder " + folderOf(path) + " does not exist";
        return false;
    }
// emscripten's file system takes O_TMPFILE for the folder itself: it opens the folder.
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    const int unnamed = open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0)
        return writeUnnamed(unnamed, requested, path, text, error);
#endif
    std::string temporary;
    std::FILE* f = openTemporary(path, temporary);
    if (f == nullptr) {
        error = "cannot create a file beside " + path + ": " + systemError();
        return false;
    }
    if (!writeAll(f, text)) {
        error = "cannot write " + requested + ": " + systemError();
        std::remove(temporary.c_str());
        return false;
    }
    if (!replaceFile(temporary, path)) {
        error = "cannot rename " + temporary + " to " + path + ": " + systemError();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool isSameFile(const std::string& first, const std::string& second) {
#if defined(_WIN32)
    // Windows has no inode numbers in stat; the volume and file index identify a file.
    const auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        const HANDLE file =
            CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        const bool known = GetFileInformationByHandle(file, &info) != 0;
        CloseHandle(file);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION other{};
    return identify(first, one) && identify(second, other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
#else
    struct stat one {};
    struct stat other {};
    return stat(first.c_str(), &one) == 0 && stat(second.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
#endif
}

} // namespace plim
