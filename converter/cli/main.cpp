// The vostrel program: converts one MuseData file into one GUIDO file through libvostrel, or, in
// batch mode, many files into one folder.
#include "BatchConversion.h"
#include "BatchInputs.h"
#include "CliArguments.h"
#include "ScoreConversion.h"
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

// The renderer gmn2svg: beside the program (where the build and the installation put it), else on the
// PATH.
std::string renderer(const char* program) {
    const std::filesystem::path beside = std::filesystem::path(program).parent_path() / "gmn2svg";
    std::error_code ignored;
    return std::filesystem::exists(beside, ignored) ? beside.string() : "gmn2svg";
}

int runBatch(const CliArguments& arguments, const char* program) {
    const std::string problem = checkBatchInputs(arguments.inputs);
    if (!problem.empty())
        return usageError(problem, kBatchUsageError);
    std::error_code error;
    std::filesystem::create_directories(arguments.outputDirectory, error);
    if (!std::filesystem::is_directory(arguments.outputDirectory))
        return usageError("cannot create the output folder \"" + arguments.outputDirectory + "\"" +
                              (error ? ": " + error.message() : ""),
                          kBatchUsageError);
    BatchReport page(arguments.outputDirectory);
    BatchConversion batch(arguments.outputDirectory, arguments.converterOptions, stdout,
                          arguments.report ? &page : nullptr);
    const int status = batch.run(findMuseDataFiles(arguments.inputs));
    if (!arguments.report)
        return status;
    const std::string pageProblem = page.write(renderer(program));
    if (!pageProblem.empty()) {
        std::fprintf(stderr, "vostrel: the report is not written: %s\n", pageProblem.c_str());
        return 1;
    }
    std::printf("report: %s\n",
                (std::filesystem::path(arguments.outputDirectory) / "index.html").string().c_str());
    return status;
}

// The parts' logs go to the log file, or to standard error.
int runScore(const CliArguments& arguments) {
    std::FILE* log = stderr;
    if (arguments.hasLogPath) {
        log = std::fopen(arguments.logPath.c_str(), "w");
        if (log == nullptr) {
            std::fprintf(stderr, "vostrel: cannot write the log file %s\n", arguments.logPath.c_str());
            return 1;
        }
    }
    ScoreConversion score(arguments.converterOptions, log);
    const std::string problem = score.run(arguments.inputs, arguments.scorePath);
    const bool logWritten = log == stderr || std::fclose(log) == 0;
    if (!problem.empty()) {
        std::fprintf(stderr, "vostrel: %s; the score %s is not written\n", problem.c_str(),
                     arguments.scorePath.c_str());
        return 1;
    }
    if (!logWritten) {
        std::fprintf(stderr, "vostrel: cannot write the log file %s\n", arguments.logPath.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    CliArguments arguments = parseCliArguments(argc, argv);
    if (!arguments.error.empty())
        return usageError(arguments.error, arguments.batch || arguments.score ? kBatchUsageError : 1);
    if (arguments.help) {
        std::fputs(cliHelpText(), stdout);
        return 0;
    }
    if (arguments.batch)
        return runBatch(arguments, argv[0]);
    if (arguments.score)
        return runScore(arguments);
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
