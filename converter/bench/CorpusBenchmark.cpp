// Speed and memory of the whole conversion through libvostrel, in one process:
//   vostrel-corpus-benchmark INPUT_DIR OUTPUT_DIR [ROUNDS] [PART]
// 1. Converts every MuseData file of INPUT_DIR, each into a new file (OUTPUT_DIR is emptied before
//    each round), ROUNDS rounds (default 3), and prints the fastest round's CPU time and the MB of
//    input per CPU second.
// 2. With PART (a single-part file): builds that part repeated 64 and 256 times (the header once,
//    the records from the first "$" line up to "/END" repeated), converts each ROUNDS times and
//    prints the fastest CPU time, the ratio of the two times, and the peak memory of the process
//    beside the input size.
#include "vostrel/vostrel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// The arguments of one conversion, made before the clock runs: the option that names the output
// file, the input path and the log path.
struct Conversion {
    Conversion(const fs::path& source, const fs::path& outputDir)
        : outputOption("o" + (outputDir / source.stem()).string() + ".gmn"), input(source.string()),
          log((outputDir / source.stem()).string() + ".log") {}

    int run() {
        char* argv[] = {program.data(), outputOption.data(), input.data()};
        return vostrun(3, argv, log.c_str());
    }

    std::string program = "vostrel";
    std::string outputOption;
    std::string input;
    std::string log;
};

struct CpuTime {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
};

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

CpuTime cpuTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// Removes everything in the folder, so that the next round writes new files rather than emptying
// the files of the round before.
void emptyFolder(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
}

// The fastest of `rounds` runs of `run`, by total CPU time; `prepare` runs before each, untimed.
template <typename Prepare, typename Run> CpuTime fastest(int rounds, Prepare prepare, Run run) {
    CpuTime best;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        const CpuTime start = cpuTime();
        run();
        const CpuTime end = cpuTime();
        const CpuTime took{end.user - start.user, end.system - start.system};
        if (round == 0 || took.total() < best.total())
            best = took;
    }
    return best;
}

// Peak resident memory of the process so far, in bytes.
double peakMemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void benchmarkCorpus(const fs::path& inputDir, const fs::path& outputDir, int rounds) {
    std::vector<fs::path> inputs;
    std::uintmax_t bytes = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(inputDir)) {
        if (entry.path().extension() == ".msd") {
            inputs.push_back(entry.path());
            bytes += entry.file_size();
        }
    }
    std::sort(inputs.begin(), inputs.end());
    std::vector<Conversion> conversions;
    for (const fs::path& input : inputs)
        conversions.emplace_back(input, outputDir);
    int failed = 0;
    const CpuTime best = fastest(
        rounds, [&] { emptyFolder(outputDir); },
        [&] {
            failed = 0;
            for (Conversion& conversion : conversions)
                failed += conversion.run() != 0;
        });
    const double megabytes = static_cast<double>(bytes) / 1e6;
    std::printf("corpus: %zu files, %.2f MB, %d ended with -1; fastest of %d rounds: %.3f s CPU "
                "(%.3f s user, %.3f s system), %.1f MB/s (%.1f MB/s by user time)\n",
                inputs.size(), megabytes, failed, rounds, best.total(), best.user, best.system,
                megabytes / best.total(), megabytes / best.user);
}

// Writes PART with its records repeated `times` times to `target`; returns the size in bytes.
std::uintmax_t writeRepeated(const fs::path& part, int times, const fs::path& target) {
    std::ifstream in(part, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t firstAttributes = text.find("\n$");
    const std::size_t end = text.find("\n/END");
    if (firstAttributes == std::string::npos || end == std::string::npos || end < firstAttributes)
        return 0;
    const std::size_t body = firstAttributes + 1;
    std::ofstream out(target, std::ios::binary);
    out << text.substr(0, body);
    const std::string records = text.substr(body, end + 1 - body);
    for (int i = 0; i < times; ++i)
        out << records;
    out << text.substr(end + 1);
    out.close();
    return out ? fs::file_size(target) : 0;
}

int benchmarkRepeatedPart(const fs::path& part, const fs::path& outputDir, int rounds) {
    const int repeats[2] = {64, 256};
    double took[2] = {};
    for (int i = 0; i < 2; ++i) {
        const fs::path input = outputDir / ("repeated-" + std::to_string(repeats[i]) + ".msd");
        const std::uintmax_t bytes = writeRepeated(part, repeats[i], input);
        if (bytes == 0) {
            std::fprintf(stderr, "cannot build the repeated part from %s\n", part.string().c_str());
            return 1;
        }
        int result = 0;
        Conversion conversion(input, outputDir);
        const auto removeOutput = [&] {
            fs::remove(conversion.outputOption.substr(1));
            fs::remove(conversion.log);
        };
        took[i] = fastest(rounds, removeOutput, [&] { result = conversion.run(); }).total();
        const double peak = peakMemory();
        std::printf("%s x%d: %.2f MB, result %d, fastest of %d rounds: %.3f s CPU, peak memory %.1f MB "
                    "(%.2f times the input)\n",
                    part.filename().string().c_str(), repeats[i], static_cast<double>(bytes) / 1e6, result,
                    rounds, took[i], peak / 1e6, peak / static_cast<double>(bytes));
    }
    std::printf("time x256 / x64: %.2f\n", took[1] / took[0]);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s INPUT_DIR OUTPUT_DIR [ROUNDS] [PART]\n", argv[0]);
        return 2;
    }
    const fs::path outputDir = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    fs::create_directories(outputDir);
    benchmarkCorpus(argv[1], outputDir, rounds);
    return argc > 4 ? benchmarkRepeatedPart(argv[4], outputDir, rounds) : 0;
}
