#include "SignalCleanup.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vostrel::cli {

namespace {

// A run has at most a few temporary files at a time: a GUIDO text, a log, a part's text, a score.
constexpr int slots = 32;
std::atomic<const char*> registered[slots];

constexpr int signals[] = {SIGTERM, SIGINT};

// Only async-signal-safe calls: remove every registered file, then end as the signal ends a process.
extern "C" void removeRegisteredFiles(int signal) {
    for (std::atomic<const char*>& slot : registered) {
        if (const char* path = slot.load())
#ifdef _WIN32
            std::remove(path);
#else
            unlink(path);
#endif
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void installSignalCleanup() {
    for (const int signal : signals) {
        // A signal that the caller ignores (a background job's SIGINT) stays ignored.
        if (std::signal(signal, removeRegisteredFiles) == SIG_IGN)
            std::signal(signal, SIG_IGN);
    }
}

int registerForCleanup(const char* path) {
    for (int slot = 0; slot < slots; ++slot) {
        const char* empty = nullptr;
        if (registered[slot].compare_exchange_strong(empty, path))
            return slot;
    }
    return -1;
}

void unregisterForCleanup(int slot) {
    if (slot >= 0)
        registered[slot].store(nullptr);
}

} // namespace vostrel::cli
