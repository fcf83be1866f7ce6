// Converts every MuseData file of a folder through libvostrel, several rounds, and prints the time
// one round took (the fastest): vostrel-corpus-benchmark INPUT_DIR OUTPUT_DIR [ROUNDS]
#include "vostrel/vostrel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int convert(const fs::path& input, const fs::path& outputDir) {
    std::string program = "vostrel";
    std::string output = "o" + (outputDir / input.stem()).string() + ".gmn";
    std::string path = input.string();
    const std::string log = (outputDir / input.stem()).string() + ".log";
    char* argv[] = {program.data(), output.data(), path.data()};
    return vostrun(3, argv, log.c_str());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s INPUT_DIR OUTPUT_DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    const fs::path outputDir = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(argv[1])) {
        if (entry.path().extension() == ".msd")
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    fs::create_directories(outputDir);
    double fastest = 0;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        failed = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const fs::path& input : inputs)
            failed += convert(input, outputDir) != 0;
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        fastest = round == 0 ? took.count() : std::min(fastest, took.count());
    }
    std::printf("%zu files, %d ended with -1; fastest of %d rounds: %.1f ms (%.3f ms per file)\n",
                inputs.size(), failed, rounds, fastest,
                inputs.empty() ? 0.0 : fastest / static_cast<double>(inputs.size()));
    return 0;
}
