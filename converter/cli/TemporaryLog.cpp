/*
 * Creates an empty file at construction and keeps only its name, so the log can be opened by path
 * elsewhere. copyTo opens it again for reading, and the destructor removes it.
 */
#include "TemporaryLog.h"

#include "PathText.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Creates an empty file with a name of its own in the temporary directory; empty on failure.
std::string createTemporaryFile() {
    std::error_code error;
    const std::string directory = pathText(std::filesystem::temp_directory_path(error));
    if (error)
        return {};
#ifdef _WIN32
    char name[MAX_PATH];
    // The 0 lets Windows choose the number in the name and create the file.
    if (GetTempFileNameA(directory.c_str(), "vos", 0, name) == 0)
        return {};
    return name;
#else
    // mkstemp replaces the six X in place, so they must end a writable string.
    std::string name = directory + "/vostrel-log-XXXXXX";
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        return {};
    close(descriptor);
    return name;
#endif
}

} // namespace

TemporaryLog::TemporaryLog() : path_(createTemporaryFile()) {}

TemporaryLog::~TemporaryLog() {
    if (!path_.empty())
        std::remove(path_.c_str());
}

void TemporaryLog::copyTo(std::FILE* stream) const {
    // An empty path cannot be opened, so nothing is copied then.
    std::FILE* log = std::fopen(path_.c_str(), "rb");
    if (log == nullptr)
        return;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, log)) > 0)
        std::fwrite(buffer, 1, count, stream);
    std::fclose(log);
}
