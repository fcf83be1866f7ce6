#pragma once

#include <sys/resource.h>

// The CPU time of the process, for the benchmarks that measure it.
struct CpuTime {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
};

inline double secondsOf(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// The CPU time that the process has taken so far, in user and system mode.
inline CpuTime cpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {secondsOf(usage.ru_utime), secondsOf(usage.ru_stime)};
}
