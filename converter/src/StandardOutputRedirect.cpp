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
const char nullDevice[] = "NUL";

int descriptorOf(std::FILE* stream) {
    return _fileno(stream);
}
int duplicate(int descriptor) {
    return _dup(descriptor);
}
bool replaceDescriptor(int source, int target) {
    return _dup2(source, target) != -1;
}
void closeDescriptor(int descriptor) {
    _close(descriptor);
}
#else
const char nullDevice[] = "/dev/null";

int descriptorOf(std::FILE* stream) {
    return fileno(stream);
}
int duplicate(int descriptor) {
    return dup(descriptor);
}
bool replaceDescriptor(int source, int target) {
    return dup2(source, target) != -1;
}
void closeDescriptor(int descriptor) {
    close(descriptor);
}
#endif

} // namespace

StandardOutputRedirect::StandardOutputRedirect(const char* logPath) {
    if (logPath == nullptr)
        return;
    std::fflush(stdout);
    const int descriptor = descriptorOf(stdout);
    savedDescriptor_ = descriptor >= 0 ? duplicate(descriptor) : -1;
    if (savedDescriptor_ >= 0) {
        // The log's descriptor takes the place of standard output's: the stream itself is never
        // closed, so a log that cannot be opened leaves it as it was.
        std::FILE* log = std::fopen(logPath, "w");
        if (log == nullptr)
            return;
        open_ = replaceDescriptor(descriptorOf(log), descriptor);
        std::fclose(log);
        std::clearerr(stdout);
        return;
    }
    // Standard output has no descriptor to take the place of: the stream is reopened onto the log.
    // Opening the log once beforehand tells whether it can be opened at all: a failed reopen would
    // leave standard output closed.
    std::FILE* probe = std::fopen(logPath, "w");
    if (probe == nullptr)
        return;
    std::fclose(probe);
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
        std::freopen(nullDevice, "w", stdout);
        return;
    }
    // Putting the saved descriptor back in place closes the log.
    replaceDescriptor(savedDescriptor_, descriptorOf(stdout));
    closeDescriptor(savedDescriptor_);
    std::clearerr(stdout);
}

} // namespace vostrel
