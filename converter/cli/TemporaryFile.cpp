#include "TemporaryFile.h"

#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
int createNewFile(const char* path) {
    return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long writeSome(int descriptor, const char* bytes, std::size_t count) {
    return _write(descriptor, bytes, static_cast<unsigned>(count));
}
int closeFile(int descriptor) {
    return _close(descriptor);
}
#else
int createNewFile(const char* path) {
    return open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
}
long writeSome(int descriptor, const char* bytes, std::size_t count) {
    return static_cast<long>(write(descriptor, bytes, count));
}
int closeFile(int descriptor) {
    return close(descriptor);
}
#endif

bool writeAll(int descriptor, std::string_view contents) {
    while (!contents.empty()) {
        const long written = writeSome(descriptor, contents.data(), contents.size());
        if (written <= 0)
            return false;
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

TemporaryFile::TemporaryFile(std::string path, std::string_view contents) : path_(std::move(path)) {
    // Created exclusively, so that a file of the user's that happens to have this name survives.
    const int descriptor = createNewFile(path_.c_str());
    if (descriptor < 0)
        return;
    const bool written = writeAll(descriptor, contents);
    created_ = closeFile(descriptor) == 0 && written;
    if (!created_)
        std::remove(path_.c_str());
}

TemporaryFile::~TemporaryFile() {
    if (created_)
        std::remove(path_.c_str());
}
