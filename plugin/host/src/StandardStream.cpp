#include "StandardStream.h"

#include "PrintableOutput.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kelvane::host {

std::string scoreName(const std::string& path) {
    return path == standardInputName ? "standard input" : printableText(path);
}

int standardStreamOf(const std::string& path) {
    if (path == standardOutputName) {
        return STDOUT_FILENO;
    }
#ifdef _WIN32
    // Windows has no file names for the standard streams (and no inode numbers to compare).
    return -1;
#else
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) {
        return -1;
    }
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open {};
        if (fstat(stream, &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
            return stream;
        }
    }
    return -1;
#endif
}

} // namespace kelvane::host
