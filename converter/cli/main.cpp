// The vostrel program: converts one MuseData file into one GUIDO file through libvostrel, or, in
// batch mode, many files into one folder.
#include "BatchConversion.h"
#include "BatchInputs.h"
#include "CliArguments.h"
#include "Conversion.h"

#include <cstdio>
#include <filesystem>

namespace {

// Exit statuses.
constexpr int kConversionFailed = 1;
constexpr int kUsageError = 2;

int usageError(const std::string& problem) {
    std::fprintf(stderr, "vostrel: %s (see vostrel --help)\n", problem.c_str());
    return kUsageError;
}

int runBatch(const CliArguments& arguments) {
    const std::string problem = checkBatchInputs(arguments.inputs);
    if (!problem.empty())
        return usageError(problem);
    std::error_code error;
    std::filesystem::create_directories(arguments.outputDirectory, error);
    if (!std::filesystem::is_directory(arguments.outputDirectory))
        return usageError("cannot create the output folder \"" + arguments.outputDirectory + "\"" +
                          (error ? ": " + error.message() : ""));
    BatchConversion batch(arguments.outputDirectory, arguments.converterOptions, stdout);
    return batch.run(findMuseDataFiles(arguments.inputs));
}

int runConversion(const CliArguments& arguments) {
    ConversionRequest request;
    request.source = arguments.input;
    request.input = arguments.input;
    request.inputName = arguments.input;
    request.converterOptions = arguments.converterOptions;
    request.output = arguments.outputPath;
    if (arguments.hasLogPath)
        request.log = arguments.logPath;
    const ConversionResult result = convertSafely(request);
    if (!arguments.hasLogPath)
        std::fputs(result.log.c_str(), stderr);
    if (result.ok)
        return 0;
    std::fprintf(stderr, "vostrel: %s\n", result.problem.c_str());
    return kConversionFailed;
}

} // namespace

int main(int argc, char* argv[]) {
    const CliArguments arguments = parseCliArguments(argc, argv);
    if (!arguments.error.empty())
        return usageError(arguments.error);
    switch (arguments.mode) {
    case CliArguments::Mode::Usage:
        std::fputs(cliUsageText(), stderr);
        return kUsageError;
    case CliArguments::Mode::Help:
        std::fputs(cliHelpText(), stdout);
        return 0;
    case CliArguments::Mode::Version:
        std::printf("vostrel %s\n", VOSTREL_VERSION);
        return 0;
    case CliArguments::Mode::Batch:
        return runBatch(arguments);
    case CliArguments::Mode::Convert:
        break;
    }
    return runConversion(arguments);
}
