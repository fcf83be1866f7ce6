// The vostrel program: converts one MuseData file into one GUIDO file through libvostrel, or, in
// batch mode, many files into one folder.
#include "BatchConversion.h"
#include "BatchInputs.h"
#include "CliArguments.h"
#include "PathText.h"
#include "TemporaryLog.h"

#include "vostrel/vostrel.h"

#include <cstdio>
#include <filesystem>

namespace {

// Exit status of batch mode for a command line it cannot run.
constexpr int kBatchUsageError = 2;

int convert(std::vector<char*>& arguments, const char* logPath) {
    return vostrun(static_cast<int>(arguments.size()), arguments.data(), logPath) == 0 ? 0 : 1;
}

int usageError(const std::string& problem, int status) {
    std::fprintf(stderr, "vostrel: %s (see vostrel --help)\n", problem.c_str());
    return status;
}

int runBatch(const CliArguments& arguments) {
    const std::string problem = checkBatchInputs(arguments.inputs);
    if (!problem.empty())
        return usageError(problem, kBatchUsageError);
    const std::filesystem::path outputDirectory = pathFromText(arguments.outputDirectory);
    std::error_code error;
    std::filesystem::create_directories(outputDirectory, error);
    if (!std::filesystem::is_directory(outputDirectory))
        return usageError("cannot create the output folder \"" + arguments.outputDirectory + "\"" +
                              (error ? ": " + error.message() : ""),
                          kBatchUsageError);
    BatchConversion batch(outputDirectory, arguments.converterOptions, stdout);
    return batch.run(findMuseDataFiles(arguments.inputs));
}

} // namespace

int main(int argc, char* argv[]) {
    CliArguments arguments = parseCliArguments(argc, argv);
    if (!arguments.error.empty())
        return usageError(arguments.error, arguments.batch ? kBatchUsageError : 1);
    if (arguments.help) {
        std::fputs(cliHelpText(), stdout);
        return 0;
    }
    if (arguments.batch)
        return runBatch(arguments);
    if (arguments.hasLogPath)
        return convert(arguments.libraryArguments, arguments.logPath.c_str());
    const TemporaryLog log;
    if (log.path().empty()) {
        std::fprintf(stderr, "vostrel: cannot create a temporary log file\n");
        return 1;
    }
    const int status = convert(arguments.libraryArguments, log.path().c_str());
    log.copyTo(stderr);
    return status;
}
