// Speed of batch mode against the library's own loop, each in a process of its own:
//   vostrel-batch-benchmark PROGRAM INPUT_DIR OUTPUT_DIR [ROUNDS]
// Both convert alike, twice over: as defined (`PROGRAM --batch OUTPUT_DIR/batch -q --plain INPUT_DIR`
// against this program started again as `vostrel-batch-benchmark --library-loop INPUT_DIR
// OUTPUT_DIR/loop`), and with the edition's marks that the program writes by default (without
// --plain, against the loop given the option e+). The loop finds the same files (every .msd file
// below INPUT_DIR, sorted by path) and calls vostrun once per file, each into OUTPUT_DIR/loop/NAME.gmn
// with its log NAME.log, as batch mode names them: both are whole processes, started, finding their
// files and converting them. Each of ROUNDS rounds (default 11) empties both folders, untimed, then
// runs both in turn, the order changing from round to round. Prints, for each way, the median CPU
// time (user and system) and wall time of each and the ratio of the medians, batch mode against the
// loop.
#include "vostrel/vostrel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Timing {
    double cpu = 0;
    double wall = 0;
};

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs the child until it ends; its CPU time and the wall time, or an exit when it failed.
template <typename Child> Timing timedChild(const char* what, Child child) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(child());
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        std::fprintf(stderr, "vostrel-batch-benchmark: the %s run failed (status %d)\n", what, status);
        std::exit(1);
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall.count()};
}

std::vector<fs::path> museDataFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (entry.is_regular_file() && extension == ".msd")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The library's loop, with the conversion options before the output; 1 when a conversion failed,
// as batch mode's exit status says.
int libraryLoop(const std::vector<fs::path>& files, const fs::path& output,
                std::vector<std::string> options) {
    int status = 0;
    for (const fs::path& file : files) {
        std::vector<std::string> arguments{"vostrel"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("o" + (output / file.stem()).string() + ".gmn");
        arguments.push_back(file.string());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        const std::string log = (output / file.stem()).string() + ".log";
        status |= vostrun(static_cast<int>(argv.size()), argv.data(), log.c_str()) == 0 ? 0 : 1;
    }
    return status;
}

// One way of converting: what batch mode is given, and what the library's loop is given to write
// the same.
struct Way {
    const char* name;
    std::vector<std::string> batchOptions;
    std::vector<std::string> loopOptions;
};

// The program started with these arguments, its standard output discarded; its times, or an exit when
// it failed.
Timing timedProgram(const char* what, std::vector<std::string> arguments) {
    return timedChild(what, [&] {
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv.front(), argv.data());
        return 127;
    });
}

// The times of one run in each round.
struct Times {
    std::vector<double> cpu;
    std::vector<double> wall;

    void add(const Timing& timing) {
        cpu.push_back(timing.cpu);
        wall.push_back(timing.wall);
    }
};

void emptyFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 4 && std::string(argv[1]) == "--library-loop")
        return libraryLoop(museDataFiles(argv[2]), argv[3], std::vector<std::string>(argv + 4, argv + argc));
    if (argc < 4 || argc > 5) {
        std::fputs("usage: vostrel-batch-benchmark PROGRAM INPUT_DIR OUTPUT_DIR [ROUNDS]\n", stderr);
        return 2;
    }
    const std::string program = argv[1];
    const fs::path input = argv[2];
    const fs::path batchOutput = fs::path(argv[3]) / "batch";
    const fs::path loopOutput = fs::path(argv[3]) / "loop";
    const int rounds = argc == 5 ? std::max(1, std::atoi(argv[4])) : 11;
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::printf("%zu files, %d rounds, medians:\n", museDataFiles(input).size(), rounds);
    for (const Way& way : {Way{"as defined", {"--plain"}, {}}, Way{"with the edition's marks", {}, {"e+"}}}) {
        std::vector<std::string> batchArguments{program, "--batch", batchOutput.string(), "-q"};
        batchArguments.insert(batchArguments.end(), way.batchOptions.begin(), way.batchOptions.end());
        batchArguments.push_back(input.string());
        std::vector<std::string> loopArguments{self, "--library-loop", input.string(), loopOutput.string()};
        loopArguments.insert(loopArguments.end(), way.loopOptions.begin(), way.loopOptions.end());
        Times batch, loop;
        for (int round = 0; round < rounds; ++round) {
            emptyFolder(batchOutput);
            emptyFolder(loopOutput);
            if (round % 2 == 0) {
                batch.add(timedProgram("batch", batchArguments));
                loop.add(timedProgram("library loop", loopArguments));
            } else {
                loop.add(timedProgram("library loop", loopArguments));
                batch.add(timedProgram("batch", batchArguments));
            }
        }
        std::printf("%s:\n", way.name);
        std::printf("  library loop:  %.3f s CPU, %.3f s wall\n", median(loop.cpu), median(loop.wall));
        std::printf("  vostrel --batch: %.3f s CPU, %.3f s wall\n", median(batch.cpu), median(batch.wall));
        std::printf("  batch / loop:  %.2f CPU, %.2f wall (target <= 1.5)\n",
                    median(batch.cpu) / median(loop.cpu), median(batch.wall) / median(loop.wall));
    }
    return 0;
}
