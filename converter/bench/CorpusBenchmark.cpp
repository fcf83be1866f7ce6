// Speed and memory of the whole conversion through libvostrel, in one process:
//   vostrel-corpus-benchmark INPUT_DIR OUTPUT_DIR [ROUNDS] [PART]
// 1. Converts every MuseData file of INPUT_DIR, each into a new file (OUTPUT_DIR is emptied before
//    each round), ROUNDS rounds (default 3), and prints the fastest round's CPU time and the MB of
//    input per CPU second.
// 2. With PART (a single-part file): builds that part repeated 64, 256 and 1024 times (the header
//    once, the records from the first "$" line up to "/END" repeated). Converts x64 and x256 in
//    turn, ROUNDS rounds, then x256 and x1024, and prints the CPU times, the ratio of each pair of
//    sizes and the peak memory of the process beside the input size. Beside each ratio it prints the
//    ratio of a bare walk over as many records of the same size, the part of the cost that comes
//    from the machine's caches alone.
#include "CpuTime.h"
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

// Removes everything in the folder, so that the next round writes new files rather than emptying
// the files of the round before.
void emptyFolder(const fs::path& folder) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
}

// The CPU time of one run of `run`; `prepare` runs before it, untimed.
template <typename Prepare, typename Run> CpuTime timed(Prepare prepare, Run run) {
    prepare();
    const CpuTime start = cpuTime();
    run();
    const CpuTime end = cpuTime();
    return {end.user - start.user, end.system - start.system};
}

// The fastest of `rounds` runs of `run`, by total CPU time; `prepare` runs before each, untimed.
template <typename Prepare, typename Run> CpuTime fastest(int rounds, Prepare prepare, Run run) {
    CpuTime best;
    for (int round = 0; round < rounds; ++round) {
        const CpuTime took = timed(prepare, run);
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The CPU times of one job and, per round, its time against the other job's.
struct Timings {
    std::vector<double> smaller;
    std::vector<double> larger;
    std::vector<double> ratios;
};

// The CPU time of one run of a job: `prepare`, untimed, then `run`.
template <typename Job> double timedJob(Job& job) {
    return timed([&] { job.prepare(); }, [&] { job.run(); }).total();
}

// Times two jobs, the larger doing four times the work of the smaller, in `rounds` rounds: each
// round runs the smaller job four times and the larger once, so that both meet the machine in the
// same state (a shared machine changes speed from one second to the next). The ratio of a round is
// the larger job's time against the mean of the smaller job's four.
template <typename Smaller, typename Larger>
Timings compareInTurn(int rounds, Smaller& smaller, Larger& larger) {
    Timings timings;
    for (int round = 0; round < rounds; ++round) {
        double smallerTotal = 0;
        for (int i = 0; i < 4; ++i) {
            const double took = timedJob(smaller);
            timings.smaller.push_back(took);
            smallerTotal += took;
        }
        const double took = timedJob(larger);
        timings.larger.push_back(took);
        timings.ratios.push_back(took / (smallerTotal / 4));
    }
    return timings;
}

void printRatio(const char* what, const Timings& timings) {
    const double fastestSmaller = *std::min_element(timings.smaller.begin(), timings.smaller.end());
    const double fastestLarger = *std::min_element(timings.larger.begin(), timings.larger.end());
    const auto [lowest, highest] = std::minmax_element(timings.ratios.begin(), timings.ratios.end());
    std::printf("%s: median of %zu rounds %.2f (from %.2f to %.2f), fastest against fastest %.2f\n", what,
                timings.ratios.size(), median(timings.ratios), *lowest, *highest,
                fastestLarger / fastestSmaller);
}

// The part repeated some number of times, as an input file with its conversion.
struct RepeatedPart {
    RepeatedPart(const fs::path& part, int repeats, const fs::path& outputDir)
        : times(repeats), input(outputDir / ("repeated-" + std::to_string(repeats) + ".msd")),
          bytes(writeRepeated(part, repeats, input)), conversion(input, outputDir) {}

    // Removes the output and log of the run before, so that every run writes new files.
    void prepare() {
        fs::remove(conversion.outputOption.substr(1));
        fs::remove(conversion.log);
    }
    void run() { result = conversion.run(); }

    // One record per line.
    std::size_t lines() const {
        std::ifstream in(input, std::ios::binary);
        return static_cast<std::size_t>(
            std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
    }

    int times;
    fs::path input;
    std::uintmax_t bytes;
    Conversion conversion;
    int result = 0;
};

void printPart(const fs::path& part, const RepeatedPart& repeated, const std::vector<double>& seconds) {
    std::printf("%s x%d: %.2f MB, result %d, CPU time fastest %.3f s, median %.3f s\n",
                part.filename().string().c_str(), repeated.times, static_cast<double>(repeated.bytes) / 1e6,
                repeated.result, *std::min_element(seconds.begin(), seconds.end()), median(seconds));
}

void printPeakMemory(const RepeatedPart& repeated) {
    const double peak = peakMemory();
    std::printf("peak memory of the process after x%d: %.1f MB (%.2f times its input)\n", repeated.times,
                peak / 1e6, peak / static_cast<double>(repeated.bytes));
}

// Linked nodes in one block, each pointing to a payload the size of a note record, all in the order
// of memory: what a pass over the conversion's records touches, and nothing else.
class BareRecords {
public:
    explicit BareRecords(std::size_t count) : nodes_(count), payloads_(count * payloadBytes, 1) {
        for (std::size_t i = 0; i < count; ++i) {
            nodes_[i] = {i > 0 ? &nodes_[i - 1] : nullptr, i + 1 < count ? &nodes_[i + 1] : nullptr,
                         &payloads_[i * payloadBytes]};
        }
    }

    void prepare() {}
    // Reads one byte of every payload and writes another, as releasing every record does.
    void run() {
        for (Node* node = nodes_.data(); node != nullptr; node = node->next)
            node->payload[1] = static_cast<char>(node->payload[0] + 1);
    }

private:
    static constexpr std::size_t payloadBytes = 104;
    // The size of a list node: the walk never goes back, but the room of the link does count.
    struct Node {
        Node* previous;
        Node* next;
        char* payload;
    };
    std::vector<Node> nodes_;
    std::vector<char> payloads_;
};

// Times one bare walk over as many records as the smaller part has lines against one over as many
// as the larger part has, taking turns: how much more a record costs on this machine once the
// larger conversion's records no longer fit in the processor's caches.
void compareBareWalks(const char* what, const RepeatedPart& smaller, const RepeatedPart& larger, int rounds) {
    BareRecords smallerRecords(smaller.lines());
    BareRecords largerRecords(larger.lines());
    printRatio(what, compareInTurn(rounds * 4, smallerRecords, largerRecords));
}

int benchmarkRepeatedPart(const fs::path& part, const fs::path& outputDir, int rounds) {
    RepeatedPart x64(part, 64, outputDir);
    RepeatedPart x256(part, 256, outputDir);
    RepeatedPart x1024(part, 1024, outputDir);
    if (x64.bytes == 0 || x256.bytes == 0 || x1024.bytes == 0) {
        std::fprintf(stderr, "cannot build the repeated part from %s\n", part.string().c_str());
        return 1;
    }
    const Timings lower = compareInTurn(rounds, x64, x256);
    printPart(part, x64, lower.smaller);
    printPart(part, x256, lower.larger);
    printPeakMemory(x256);
    printRatio("time x256 / x64", lower);
    compareBareWalks("bare walk over as many records, x256 / x64", x64, x256, rounds);

    const Timings upper = compareInTurn(rounds, x256, x1024);
    printPart(part, x1024, upper.larger);
    printPeakMemory(x1024);
    printRatio("time x1024 / x256", upper);
    compareBareWalks("bare walk over as many records, x1024 / x256", x256, x1024, rounds);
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
