#include "BatchMode.h"

#include "BatchConversion.h"
#include "BatchInputs.h"
#include "BatchReport.h"
#include "Console.h"
#include "ExitStatus.h"
#include "command/CliArguments.h"
#include "files/PathText.h"

#include <cstdio>
#include <filesystem>

namespace vostrel::cli {

namespace {

int usageError(const Console& console, const std::string& problem) {
    console.error(problem + " (see vostrel --help)");
    return exitUsageError;
}

} // namespace

int convertBatch(const CliArguments& arguments, const char* program, const Console& console) {
    const std::string problem = checkBatchInputs(arguments.inputs);
    if (!problem.empty())
        return usageError(console, problem);
    std::error_code error;
    const std::filesystem::path outputDirectory = pathFromText(arguments.outputDirectory);
    std::filesystem::create_directories(outputDirectory, error);
    if (!std::filesystem::is_directory(outputDirectory))
        return usageError(console, "cannot create the output folder \"" + arguments.outputDirectory + "\"" +
                                       (error ? ": " + error.message() : ""));
    BatchReport page(outputDirectory);
    BatchConversion batch(outputDirectory, arguments.converterOptions, console, stdout,
                          arguments.report ? &page : nullptr);
    const int status = batch.run(findMuseDataFiles(arguments.inputs));
    if (!arguments.report)
        return status;
    const BatchReport::Outcome written =
        page.write(findRenderer(program, outputDirectory), stdout, console.verbosity() == Verbosity::quiet);
    if (!written.pictures.ok())
        console.error(written.pictures.problem().text());
    if (!written.page.ok()) {
        console.error("the report is not written: " + written.page.problem().text());
        return exitFailed;
    }
    std::printf("report: %s\n", printableText(pathText(outputDirectory / "index.html")).c_str());
    return written.pictures.ok() ? status : exitFailed;
}

} // namespace vostrel::cli
