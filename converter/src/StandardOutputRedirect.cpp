#include "StandardOutputRedirect.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vostrel {

namespace {

#ifdef _WIN32
const char kNullDevice[] = "NUL";

int descriptorOf(std::FILE* stream) {
    return _fileno(stream);
}
int duplicate(int descriptor) {
    return _dup(descriptor);
}
void replaceDescriptor(int source, int target) {
    _dup2(source, target);
}
void closeDescriptor(int descriptor) {
    _close(descriptor);
}
#else
const char kNullDevice[] = "/dev/null";

int descriptorOf(std::FILE* stream) {
    return fileno(stream);
}
int duplicate(int descriptor) {
    return dup(descriptor);
}
void replaceDescriptor(int source, int target) {
    dup2(source, target);
}
void closeDescriptor(int descriptor) {
    close(descriptor);
}
#endif

} // namespace

StandardOutputRedirect::StandardOutputRedirect(const char* logPath) {
    if (logPath == nullptr)
        return;
    // Opening the log once beforehand tells whether it can be opened at all: a failed reopen would
    // leave standard output closed.
    std::FILE* probe = std::fopen(logPath, "w");
    if (probe == nullptr)
        return;
    std::fclose(probe);
    std::fflush(stdout);
    const int descriptor = descriptorOf(stdout);
    savedDescriptor_ = descriptor >= 0 ? duplicate(descriptor) : -1;
    open_ = std::freopen(logPath, "w", stdout) != nullptr;
}

StandardOutputRedirect::~StandardOutputRedirect() {
    if (!open_) {
        if (savedDescriptor_ >= 0)
            closeDescriptor(savedDescriptor_);
        return;
    }
    std::fflush(stdout);
    if (savedDescriptor_ < 0) {
        // Standard output led nowhere before; it must stay an open stream, for the caller and for
        // the next call, so it now leads to the null device instead of being closed.
        std::freopen(kNullDevice, "w", stdout);
        return;
    }
    // Putting the saved descriptor back in place closes the log.
    replaceDescriptor(savedDescriptor_, descriptorOf(stdout));
    closeDescriptor(savedDescriptor_);
    std::clearerr(stdout);
}

} // namespace vostrel
