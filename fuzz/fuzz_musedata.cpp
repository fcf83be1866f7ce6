// MuseData text -> the whole vostrel conversion (reader, time pass, splitter, conversion passes,
// writer), through the library's entry point. The first byte chooses the options; the rest is the file.

#include "vostrel/vostrel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The input file of every run: one per process, so that parallel jobs do not share it.
std::string inputPath;

void removeInput() {
    std::remove(inputPath.c_str());
}

bool writeInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(inputPath.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The options of one run, from the bits of one byte; every option is named each time, since the
// library keeps option values from one call to the next.
std::vector<std::string> optionsFrom(std::uint8_t bits) {
    static const char* const beamModes[] = {"bs", "bm", "ba", "bn"};
    auto sign = [bits](int bit) { return (bits >> bit) & 1 ? std::string("+") : std::string("-"); };
    return {beamModes[bits & 3], "pt" + sign(2), "pm" + sign(3), "s" + sign(4), "w" + sign(5)};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("TMPDIR");
    inputPath = std::string(folder != nullptr ? folder : "/tmp") + "/fuzz_musedata-" +
                std::to_string(getpid()) + ".msd";
    std::atexit(removeInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    if (!writeInput(data + 1, size - 1))
        std::abort();
    std::vector<std::string> arguments = {"vostrel"};
    for (const std::string& option : optionsFrom(data[0]))
        arguments.push_back(option);
    arguments.push_back("o/dev/null");
    arguments.push_back(inputPath);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    vostrun(static_cast<int>(argv.size()), argv.data(), "/dev/null");
    return 0;
}
