#include "BatchConversion.h"

#include "FileReplacement.h"
#include "LibraryCall.h"
#include "MultiPartFile.h"
#include "ScoreAssembly.h"
#include "TemporaryFile.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The name of part `number` (counted from 1), numbered like the published single-part files.
std::string partName(const std::string& name, std::size_t number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-p%02d", static_cast<int>(number));
    return name + suffix;
}

} // namespace

BatchConversion::BatchConversion(fs::path outputDirectory, std::vector<std::string> converterOptions,
                                 std::FILE* report, BatchReport* page)
    : outputDirectory_(std::move(outputDirectory)), converterOptions_(std::move(converterOptions)),
      report_(report), page_(page) {}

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
    const std::string name = file.stem().string();
    source_ = file.string();
    if (parts.size() < 2) {
        // Converted from the file itself, unchanged; a file that cannot be read is left to the
        // library, whose log then says so.
        convert(file.string(), name);
        return;
    }
    std::vector<ConvertedPart> converted;
    std::string failure;
    std::string partList;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string part = partName(name, i + 1);
        const std::string label = partLabel(i + 1, parts[i]);
        source_ = file.string() + ", " + label;
        const bool ok = convertPart(parts[i], part);
        if (ok)
            converted.push_back({parts[i], readWholeFile(outputDirectory_ / (part + ".gmn"))});
        else if (failure.empty())
            failure = label + " failed";
        partList += label + ": " + part + ".gmn" + (ok ? "" : " failed") + "\n";
    }
    source_ = file.string() + ", score of " + std::to_string(parts.size()) + " parts";
    writeScore(file, name, failure.empty() ? assembleScore(converted) : std::string(), partList, failure);
}

void BatchConversion::writeScore(const fs::path& input, const std::string& name, const std::string& score,
                                 const std::string& partList, std::string problem) {
    const fs::path gmn = outputDirectory_ / (name + ".gmn");
    if (!usedNames_.insert(name).second) {
        reportResult(false, gmn.string(), "an earlier input of this run has the same name");
        return;
    }
    std::error_code ignored;
    if (fs::equivalent(input, gmn, ignored)) {
        reportResult(false, gmn.string(), "the output would overwrite the input " + input.string());
        return;
    }
    if (fs::is_regular_file(gmn, ignored))
        fs::remove(gmn, ignored);
    if (problem.empty())
        problem = replaceFile(gmn, score);
    const std::string outcome =
        problem.empty() ? "score written: " + gmn.filename().string() : "ERROR:score not written: " + problem;
    const std::string logProblem = replaceFile(
        outputDirectory_ / (name + ".log"), "score of " + input.string() + "\n" + partList + outcome + "\n");
    reportResult(problem.empty() && logProblem.empty(), gmn.string(),
                 problem.empty() ? logProblem : "score not written: " + problem);
}

bool BatchConversion::convertPart(std::string_view part, const std::string& name) {
    // Beside the outputs rather than in the system's temporary folder, so that the log names the same
    // file on every run.
    const TemporaryFile input((outputDirectory_ / (name + ".msd.tmp")).string(), part);
    if (!input.isCreated()) {
        reportResult(false, (outputDirectory_ / (name + ".gmn")).string(),
                     "cannot create " + input.path() + " (it exists, or the folder is not writable)");
        return false;
    }
    return convert(input.path(), name);
}

bool BatchConversion::convert(const std::string& inputPath, const std::string& name) {
    const fs::path gmn = outputDirectory_ / (name + ".gmn");
    const fs::path log = outputDirectory_ / (name + ".log");
    if (!usedNames_.insert(name).second) {
        reportResult(false, gmn.string(), "an earlier input of this run has the same name");
        return false;
    }
    std::error_code ignored;
    if (fs::equivalent(inputPath, gmn, ignored) || fs::equivalent(inputPath, log, ignored)) {
        reportResult(false, gmn.string(), "the output would overwrite the input " + inputPath);
        return false;
    }
    // A failed run must not leave an earlier run's GUIDO file behind as if it were this run's.
    if (fs::is_regular_file(gmn, ignored))
        fs::remove(gmn, ignored);
    const bool ok = convertWithLibrary(converterOptions_, gmn.string(), inputPath, log.string());
    reportResult(ok, gmn.string(), ok ? std::string() : problemInLog(log));
    return ok;
}

void BatchConversion::reportResult(bool ok, const std::string& outputPath, const std::string& problem) {
    if (page_ != nullptr)
        page_->add({source_, outputPath, fs::path(outputPath).replace_extension(".log"), ok, problem});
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
