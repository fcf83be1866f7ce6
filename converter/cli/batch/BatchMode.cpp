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
    const BatchReport::Outcome written = page.write(findRenderer(program, outputDirectory), stdout);
    if (!written.pictures.ok())
        std::fprintf(stderr, "vostrel: %s\n", written.pictures.problem().text().c_str());
    if (!written.page.ok()) {
        std::fprintf(stderr, "vostrel: the report is not written: %s\n",
                     written.page.problem().text().c_str());
        return kFailed;
    }
    std::printf("report: %s\n", pathText(outputDirectory / "index.html").c_str());
    return written.pictures.ok() ? status : kFailed;
}

} // namespace vostrel::cli
