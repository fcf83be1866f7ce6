#include "BatchMode.h"

#include "BatchConversion.h"
#include "BatchInputs.h"
#include "BatchReport.h"
#include "ExitStatus.h"
#include "command/CliArguments.h"
#include "files/PathText.h"

#include <cstdio>
#include <filesystem>

namespace vostrel::cli {

namespace {

int usageError(const std::string& problem) {
    std::fprintf(stderr, "vostrel: %s (see vostrel --help)\n", problem.c_str());
    return kUsageError;
}

// The renderer gmn2svg: beside the program (where the build and the installation put it), else on the
// PATH.
std::string renderer(const char* program) {
    const std::filesystem::path beside = pathFromText(program).parent_path() / "gmn2svg";
    std::error_code ignored;
    return std::filesystem::exists(beside, ignored) ? pathText(beside) : "gmn2svg";
}

} // namespace

int convertBatch(const CliArguments& arguments, const char* program) {
    const std::string problem = checkBatchInputs(arguments.inputs);
    if (!problem.empty())
        return usageError(problem);
    std::error_code error;
    const std::filesystem::path outputDirectory = pathFromText(arguments.outputDirectory);
    std::filesystem::create_directories(outputDirectory, error);
    if (!std::filesystem::is_directory(outputDirectory))
        return usageError("cannot create the output folder \"" + arguments.outputDirectory + "\"" +
                          (error ? ": " + error.message() : ""));
    BatchReport page(outputDirectory);
    BatchConversion batch(outputDirectory, arguments.converterOptions, stdout,
                          arguments.report ? &page : nullptr);
    const int status = batch.run(findMuseDataFiles(arguments.inputs));
    if (!arguments.report)
        return status;
    const Status written = page.write(renderer(program));
    if (!written.ok()) {
        std::fprintf(stderr, "vostrel: the report is not written: %s\n", written.problem().text().c_str());
        return kFailed;
    }
    std::printf("report: %s\n", pathText(outputDirectory / "index.html").c_str());
    return status;
}

} // namespace vostrel::cli
