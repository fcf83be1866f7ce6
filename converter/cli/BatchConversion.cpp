#include "BatchConversion.h"

#include "MultiPartFile.h"
#include "PathText.h"
#include "TemporaryFile.h"

#include "vostrel/vostrel.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The whole file, or an empty text when it cannot be read.
std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name of part `number` (counted from 1), numbered like the published single-part files.
std::string partName(const std::string& name, std::size_t number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-p%02d", static_cast<int>(number));
    return name + suffix;
}

// The line of a failed run's log that names the problem: its last error message, else its last line.
// The error is not always last: a reader that stops at an error adds "parsing of input file
// abborted" after it.
std::string problemInLog(const fs::path& log) {
    std::istringstream lines(readWholeFile(log));
    std::string lastLine;
    std::string lastError;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        lastLine = line;
        if (line.rfind("ERROR", 0) == 0)
            lastError = line;
    }
    if (!lastError.empty())
        return lastError;
    return lastLine.empty() ? "no log could be written to " + pathText(log) : lastLine;
}

} // namespace

BatchConversion::BatchConversion(fs::path outputDirectory, std::vector<std::string> converterOptions,
                                 std::FILE* report)
    : outputDirectory_(std::move(outputDirectory)), converterOptions_(std::move(converterOptions)),
      report_(report) {}

int BatchConversion::run(const std::vector<fs::path>& files) {
    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& file : files)
        convertFile(file);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::fprintf(report_, "files: %d, conversions: %d, converted: %d, failed: %d, time: %.2f s\n",
                 static_cast<int>(files.size()), converted_ + failed_, converted_, failed_, seconds.count());
    std::fflush(report_);
    return failed_ == 0 ? 0 : 1;
}

void BatchConversion::convertFile(const fs::path& file) {
    const std::string text = readWholeFile(file);
    const std::vector<std::string_view> parts = splitMultiPartFile(text);
    const std::string name = pathText(file.stem());
    if (parts.size() < 2) {
        // Converted from the file itself, unchanged; a file that cannot be read is left to the
        // library, whose log then says so.
        convert(pathText(file), name);
        return;
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        convertPart(parts[i], partName(name, i + 1));
}

void BatchConversion::convertPart(std::string_view part, const std::string& name) {
    // Beside the outputs rather than in the system's temporary folder, so that the log names the same
    // file on every run.
    const TemporaryFile input(pathText(outputDirectory_ / pathFromText(name + ".msd.tmp")), part);
    if (!input.isCreated()) {
        reportResult(false, pathText(outputDirectory_ / pathFromText(name + ".gmn")),
                     "cannot create " + input.path() + " (it exists, or the folder is not writable)");
        return;
    }
    convert(input.path(), name);
}

void BatchConversion::convert(const std::string& inputPath, const std::string& name) {
    const fs::path gmn = outputDirectory_ / pathFromText(name + ".gmn");
    const fs::path log = outputDirectory_ / pathFromText(name + ".log");
    if (!usedNames_.insert(name).second) {
        reportResult(false, pathText(gmn), "an earlier input of this run has the same name");
        return;
    }
    std::error_code ignored;
    const fs::path input = pathFromText(inputPath);
    if (fs::equivalent(input, gmn, ignored) || fs::equivalent(input, log, ignored)) {
        reportResult(false, pathText(gmn), "the output would overwrite the input " + inputPath);
        return;
    }
    // A failed run must not leave an earlier run's GUIDO file behind as if it were this run's.
    if (fs::is_regular_file(gmn, ignored))
        fs::remove(gmn, ignored);
    std::vector<std::string> arguments{"vostrel"};
    arguments.insert(arguments.end(), converterOptions_.begin(), converterOptions_.end());
    arguments.push_back("o" + pathText(gmn));
    arguments.push_back(inputPath);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    const bool ok = vostrun(static_cast<int>(argv.size()), argv.data(), pathText(log).c_str()) == 0;
    reportResult(ok, pathText(gmn), ok ? std::string() : problemInLog(log));
}

void BatchConversion::reportResult(bool ok, const std::string& outputPath, const std::string& problem) {
    if (ok) {
        ++converted_;
        std::fprintf(report_, "ok      %s\n", outputPath.c_str());
    } else {
        ++failed_;
        std::fprintf(report_, "failed  %s  %s\n", outputPath.c_str(), problem.c_str());
    }
    // Out at once: the library points standard output at its log during each call.
    std::fflush(report_);
}
