// The vostrel program: converts one MuseData file into one GUIDO file through libvostrel, or, in
// batch mode, many files into one folder.
#include "BatchConversion.h"
#include "BatchInputs.h"
#include "CliArguments.h"
#include "Conversion.h"
#include "FileAccess.h"
#include "FileReplacement.h"
#include "ScoreConversion.h"

#include <cstdio>
#include <filesystem>

namespace {

// Exit statuses.
constexpr int kConversionFailed = 1;
// Tells a wrong call from a conversion that failed. The usage text and an output folder that
// cannot be made end with it too.
constexpr int kUsageError = 2;

int usageError(const std::string& problem) {
    std::fprintf(stderr, "vostrel: %s (see vostrel --help)\n", problem.c_str());
    return kUsageError;
}

// A file that must not be written over; nothing is written.
int refusal(const std::string& problem) {
    std::fprintf(stderr, "vostrel: %s; nothing was written\n", problem.c_str());
    return kConversionFailed;
}

// The renderer gmn2svg: beside the program (where the build and the installation put it), else on the
// PATH.
std::string renderer(const char* program) {
    // A program name without a folder has an empty parent path. The check then looks in the
    // current directory, and both outcomes give plain "gmn2svg".
    const std::filesystem::path beside = std::filesystem::path(program).parent_path() / "gmn2svg";
    std::error_code ignored;
    return std::filesystem::exists(beside, ignored) ? beside.string() : "gmn2svg";
}

// Everything that can be refused is checked before the first conversion and counts as a usage
// error. The report page comes last, because it needs the finished run; if it cannot be written,
// the status is 1 whatever the batch returned.
int runBatch(const CliArguments& arguments, const char* program) {
    const std::string problem = checkBatchInputs(arguments.inputs);
    if (!problem.empty())
        return usageError(problem);
    std::error_code error;
    std::filesystem::create_directories(arguments.outputDirectory, error);
    // The folder itself is tested rather than the error, so one that already exists is accepted.
    // The error only adds its reason to the message.
    if (!std::filesystem::is_directory(arguments.outputDirectory))
        return usageError("cannot create the output folder \"" + arguments.outputDirectory + "\"" +
                          (error ? ": " + error.message() : ""));
    // Declared before the batch, which gets a pointer to it, so that it outlives the batch.
    // Without a requested report the pointer is null and the page is never written.
    BatchReport page(arguments.outputDirectory);
    BatchConversion batch(arguments.outputDirectory, arguments.converterOptions, stdout,
                          arguments.report ? &page : nullptr);
    const int status = batch.run(findMuseDataFiles(arguments.inputs));
    if (!arguments.report)
        return status;
    const std::string pageProblem = page.write(renderer(program));
    if (!pageProblem.empty()) {
        std::fprintf(stderr, "vostrel: the report is not written: %s\n", pageProblem.c_str());
        return kConversionFailed;
    }
    std::printf("report: %s\n",
                (std::filesystem::path(arguments.outputDirectory) / "index.html").string().c_str());
    return status;
}

// The parts' logs go to the log file, or to standard error.
int runScore(const CliArguments& arguments) {
    // These checks come before any conversion, because replaceFile would otherwise put the log in
    // the place of an input or of the score.
    if (arguments.hasLogPath) {
        for (const std::string& file : arguments.inputs) {
            if (sameFile(file, arguments.logPath))
                return refusal("the log file " + arguments.logPath + " is the input file " + file);
        }
        if (sameFile(arguments.scorePath, arguments.logPath))
            return refusal("the log file " + arguments.logPath + " is the score");
    }
    std::string logs;
    ScoreConversion score(arguments.converterOptions, logs);
    const std::string problem = score.run(arguments.inputs, arguments.scorePath);
    // The log is written before either problem is reported, so a failed score still leaves its log
    // behind.
    const std::string logProblem =
        arguments.hasLogPath ? replaceFile(arguments.logPath, logs) : std::string();
    if (!arguments.hasLogPath)
        std::fputs(logs.c_str(), stderr);
    // The score's problem goes first: when score and log both fail, only this message is printed.
    if (!problem.empty()) {
        std::fprintf(stderr, "vostrel: %s; the score %s is not written\n", problem.c_str(),
                     arguments.scorePath.c_str());
        return kConversionFailed;
    }
    if (!logProblem.empty()) {
        std::fprintf(stderr, "vostrel: %s\n", logProblem.c_str());
        return kConversionFailed;
    }
    return 0;
}

// The path as given serves as source, input and displayed name. Without a log path the log text
// goes to standard error, on success too, and ahead of the problem line.
int runSingle(const CliArguments& arguments) {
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

// An error in the arguments ends the program before the mode is looked at, so no mode runs on
// arguments that were only partly understood.
int main(int argc, char* argv[]) {
    const CliArguments arguments = parseCliArguments(argc, argv);
    if (!arguments.error.empty())
        return usageError(arguments.error);
    switch (arguments.mode) {
    // The usage text goes to standard error with status 2, while help that was asked for goes to
    // standard output with status 0.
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
        return runBatch(arguments, argv[0]);
    case CliArguments::Mode::Score:
        return runScore(arguments);
    case CliArguments::Mode::Convert:
        break;
    }
    return runSingle(arguments);
}
