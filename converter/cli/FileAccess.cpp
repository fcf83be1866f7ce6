/*
 * Wraps the C file calls behind functions that take a path and report failure through their return
 * values. The whole-file functions open through openFile and close the stream before returning,
 * while writeAll leaves its stream open for the caller. lastErrorText reads errno, so it must run
 * before another call changes it.
 */
#include "FileAccess.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

std::FILE* openFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

// The exclusive flag joins the existence check and the creation in one step, so two processes
// cannot both create the path.
bool createNewFile(const std::string& path) {
#ifdef _WIN32
    const int descriptor =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    return descriptor >= 0 && _close(descriptor) == 0;
#else
    // The permissions a new file gets from the user's umask.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    return descriptor >= 0 && close(descriptor) == 0;
#endif
}

bool readWholeFile(const std::string& path, std::string& contents) {
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr)
        return false;
    contents.clear();
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.append(buffer, count);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::string contents;
    return readWholeFile(path.string(), contents) ? contents : std::string();
}

bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;
    // equivalent reports an error when a file is missing, so the resolved paths decide: if /d
    // exists without an x, /d/x/../a and /d/a both become /d/a.
    const fs::path first = fs::weakly_canonical(a, error);
    if (error)
        return false;
    const fs::path second = fs::weakly_canonical(b, error);
    return !error && first == second;
}

bool writeAll(std::FILE* stream, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0;
}

bool writeWholeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = openFile(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = writeAll(file, bytes);
    // fclose comes first in the condition so that the stream is closed even after a failed write.
    return std::fclose(file) == 0 && written;
}

std::string lastErrorText() {
    return std::strerror(errno);
}
