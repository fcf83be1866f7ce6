/*
 * Runs one library conversion on temporary files and puts the results in place afterwards.
 * convertSafely goes through fixed stages: refuse clashing paths, prepare the targets, convert,
 * read the log back and judge the outcome, then commit the log and, last of all, the output. The
 * first problem met is the one reported, and a problem in any earlier stage keeps the output from
 * being committed.
 */
#include "Conversion.h"

#include "ConversionLog.h"
#include "FileAccess.h"
#include "GuidoContents.h"
#include "LibraryCall.h"
#include "OutputTarget.h"
#include "TemporaryFile.h"

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Why the files named cannot be written without destroying another one; empty when they can.
std::string overwriteProblem(const ConversionRequest& request) {
    const bool toFile = request.output != kStandardStreamName;
    if (toFile && sameFile(request.source, request.output))
        return "the output file " + request.output + " is the input file; nothing was written";
    if (request.log.empty())
        return {};
    if (sameFile(request.source, request.log))
        return "the log file " + request.log + " is the input file; nothing was written";
    if (toFile && sameFile(request.output, request.log))
        return "the log file " + request.log + " is the output file; nothing was written";
    return {};
}

// Why a conversion that the library ended has failed; empty when it has not.
std::string conversionProblem(const ConversionRequest& request, bool converted, const std::string& log,
                              const std::string& gmnPath) {
    if (!converted) {
        // A failed conversion may leave no ERROR line in the log. The general reason stands in
        // then, because an empty text would count as success.
        const std::string error = lastErrorIn(log, request.source, request.lineOffset);
        return error.empty() ? request.source + ": the conversion failed" : error;
    }
    if (!request.requireMusic)
        return {};
    // Reads the temporary output, since this check runs before the commit.
    std::string gmn;
    if (!readWholeFile(gmnPath, gmn))
        return request.source + ": cannot read the GUIDO text back: " + lastErrorText();
    return containsMusic(gmn) ? std::string() : request.source + ": " + kNoMusicFound;
}

} // namespace

ConversionResult convertSafely(const ConversionRequest& request) {
    ConversionResult result;
    std::string problem = overwriteProblem(request);
    OutputTarget output(request.output);
    if (problem.empty())
        problem = output.prepare();
    // The library writes its log into the temporary file of the log file, or into one of its own
    // when the caller only wants the text.
    std::unique_ptr<OutputTarget> logFile;
    // Declared outside the branches, like logFile, because the file at logPath is still read after
    // the conversion.
    std::unique_ptr<TemporaryFile> logText;
    std::string logPath;
    if (problem.empty() && !request.log.empty()) {
        logFile = std::make_unique<OutputTarget>(request.log);
        problem = logFile->prepare();
        logPath = problem.empty() ? logFile->temporaryPath() : std::string();
    } else if (problem.empty()) {
        logText = std::make_unique<TemporaryFile>(systemTemporaryPrefix("log"));
        logPath = logText->path();
        if (logPath.empty())
            problem = "cannot create a temporary log file: " + logText->problem();
    }
    if (!problem.empty()) {
        result.problem = request.source + ": " + problem;
        return result;
    }

    const bool converted =
        convertWithLibrary(request.converterOptions, output.temporaryPath(), request.input, logPath);
    if (!readWholeFile(logPath, result.log))
        result.log.clear();
    result.log = renameInLog(result.log, "reading file: ", request.input, request.inputName);
    result.log = renameInLog(result.log, "generating gmn-file ", output.temporaryPath(), output.path());
    result.problem = conversionProblem(request, converted, result.log, output.temporaryPath());

    if (logFile) {
        // The renaming above changed only the text in memory, so the file is written again before
        // it is committed. This happens after a failed conversion too, which is when the log is
        // needed most.
        problem = writeWholeFile(logPath, result.log)
                      ? logFile->commit()
                      : "cannot write the log " + request.log + ": " + lastErrorText();
        // The conversion's own failure takes precedence over trouble with the log.
        if (!problem.empty() && result.problem.empty())
            result.problem = request.source + ": " + problem;
    }
    // A log that could not be written has set result.problem by now, so it also holds back the
    // GUIDO file.
    if (result.problem.empty()) {
        problem = output.commit();
        if (!problem.empty())
            result.problem = request.source + ": " + problem;
    }
    result.ok = result.problem.empty();
    return result;
}
