#include "BatchConversion.h"

#include "Conversion.h"
#include "ConversionLog.h"
#include "FileAccess.h"
#include "MultiPartFile.h"
#include "TemporaryFile.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The name of part `number` (counted from 1), numbered like the published single-part files.
fs::path partName(const fs::path& name, std::size_t number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-p%02d", static_cast<int>(number));
    fs::path part = name;
    part += suffix;
    return part;
}

// The number of lines of the text before the view, which points into it.
int linesBefore(std::string_view text, std::string_view part) {
    const auto begin = text.begin() + (part.data() - text.data());
    return static_cast<int>(std::count(text.begin(), begin, '\n'));
}

} // namespace

BatchConversion::BatchConversion(fs::path outputDirectory, std::vector<std::string> converterOptions,
                                 std::FILE* report)
    : outputDirectory_(std::move(outputDirectory)), converterOptions_(std::move(converterOptions)),
      report_(report) {}

int BatchConversion::run(const std::vector<BatchFile>& files) {
    const auto start = std::chrono::steady_clock::now();
    BatchReport report(report_, static_cast<int>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        report.startFile(static_cast<int>(i + 1), files[i].path.string());
        convertFile(files[i], report);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    report.finish(seconds.count());
    return report.failureCount() == 0 ? 0 : 1;
}

void BatchConversion::convertFile(const BatchFile& file, BatchReport& report) {
    std::string text;
    readWholeFile(file.path.string(), text);
    const std::vector<std::string_view> parts = splitMultiPartFile(text);
    if (parts.size() < 2) {
        // Converted from the file itself, unchanged; a file that cannot be read is left to the
        // library, whose log then says so.
        ConversionRequest request;
        request.input = file.path.string();
        request.inputName = request.input;
        convert(request, file.outputName, report);
        return;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const int lineOffset = linesBefore(text, parts[i]);
        const std::string label =
            "part " + std::to_string(i + 1) + " from line " + std::to_string(lineOffset + 1);
        convertPart(file, parts[i], label, lineOffset, partName(file.outputName, i + 1), report);
    }
}

void BatchConversion::convertPart(const BatchFile& file, std::string_view part, const std::string& partLabel,
                                  int lineOffset, const fs::path& outputName, BatchReport& report) {
    // In the system's folder for temporary files: nothing of a killed run is left in the output folder.
    const TemporaryFile input(systemTemporaryPrefix(outputName.filename().string() + ".msd"));
    if (input.path().empty() || !writeWholeFile(input.path(), std::string(part))) {
        report.failed((outputDirectory_ / outputName).string() + ".gmn",
                      file.path.string() + ": cannot write a temporary file for its " + partLabel + ": " +
                          (input.path().empty() ? input.problem() : lastErrorText()),
                      {});
        return;
    }
    ConversionRequest request;
    request.source = file.path.string();
    request.input = input.path();
    request.inputName = request.source + ", " + partLabel;
    request.lineOffset = lineOffset;
    convert(request, outputName, report);
}

void BatchConversion::convert(ConversionRequest& request, const fs::path& outputName, BatchReport& report) {
    const fs::path gmn = outputDirectory_ / (outputName.string() + ".gmn");
    if (request.source.empty())
        request.source = request.input;
    if (!usedNames_.insert(outputName).second) {
        report.failed(gmn.string(),
                      request.source + ": an earlier input of this run has the same output name", {});
        return;
    }
    std::error_code error;
    fs::create_directories(gmn.parent_path(), error);
    if (error) {
        report.failed(gmn.string(),
                      request.source + ": cannot create the folder " + gmn.parent_path().string() + ": " +
                          error.message(),
                      {});
        return;
    }
    request.converterOptions = converterOptions_;
    request.output = gmn.string();
    request.log = (outputDirectory_ / (outputName.string() + ".log")).string();
    const ConversionResult result = convertSafely(request);
    if (result.ok)
        report.converted(gmn.string(), warningsIn(result.log));
    else
        report.failed(gmn.string(), result.problem, warningsIn(result.log));
}
