#include "FileAccess.h"

#include "PathText.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace vostrel::cli {

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

bool readWholeFile(const std::string& path, std::string& contents) {
    const bool standardInput = path == kStandardStreamName;
#ifdef _WIN32
    if (standardInput)
        _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::FILE* file = standardInput ? stdin : openFile(path, "rb");
    if (file == nullptr)
        return false;
    contents.clear();
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.append(buffer, count);
    const bool read = std::ferror(file) == 0;
    if (!standardInput)
        std::fclose(file);
    return read;
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::string contents;
    return readWholeFile(pathText(path), contents) ? contents : std::string();
}

bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(pathFromText(a), pathFromText(b), error))
        return true;
    const fs::path first = fs::weakly_canonical(pathFromText(a), error);
    if (error)
        return false;
    const fs::path second = fs::weakly_canonical(pathFromText(b), error);
    return !error && first == second;
}

bool writeAll(std::FILE* stream, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0;
}

std::string lastErrorText() {
    return std::strerror(errno);
}

} // namespace vostrel::cli
