#include "FileAccess.h"

#include "PathText.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vostrel::cli {

namespace {

#ifdef _WIN32
long readSome(int file, char* buffer, unsigned size) {
    return _read(file, buffer, size);
}
void closeFile(int file) {
    _close(file);
}
#else
long readSome(int file, char* buffer, unsigned size) {
    return ::read(file, buffer, size);
}
void closeFile(int file) {
    close(file);
}
#endif

} // namespace

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool readWholeFile(const std::string& path, std::string& contents) {
    const bool standardInput = path == standardStreamName;
#ifdef _WIN32
    if (standardInput)
        _setmode(_fileno(stdin), _O_BINARY);
    const int file = standardInput ? _fileno(stdin) : _open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
    const int file = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (file < 0)
        return false;
    contents.clear();
    char buffer[65536];
    long count = 0;
    while ((count = readSome(file, buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR)) {
        if (count > 0)
            contents.append(buffer, static_cast<std::size_t>(count));
    }
    const int error = errno;
    if (!standardInput)
        closeFile(file);
    errno = error;
    return count == 0;
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::string contents;
    return readWholeFile(pathText(path), contents) ? contents : std::string();
}

bool writeAll(std::FILE* stream, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0;
}

std::string lastErrorText() {
    return std::strerror(errno);
}

} // namespace vostrel::cli
