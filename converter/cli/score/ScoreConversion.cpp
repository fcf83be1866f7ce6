#include "ScoreConversion.h"

#include "Console.h"
#include "ExitStatus.h"
#include "command/CliArguments.h"
#include "files/FileAccess.h"
#include "files/FileIdentity.h"
#include "files/FileReplacement.h"
#include "files/PathText.h"
#include "pipeline/PartPipeline.h"

namespace vostrel::cli {

namespace {

// Every part is only kept for the score; the parts' logs are gathered, and the first failure stops.
class ScorePlan : public PartPlan {
public:
    ScorePlan(const CliArguments& arguments, const Console& console)
        : arguments_(arguments), console_(console) {}

    PartSetup setUp(const Part& part) override {
        PartSetup setup;
        setup.inputName = nameOf(part) + " from line " + std::to_string(part.lineOffset + 1);
        setup.outputName = arguments_.scorePath;
        return setup;
    }
    bool partDone(const Part& part, const PartResult& result) override {
        const std::string log =
            "--- " + nameOf(part) +
            (result.status == PartStatus::noMusic ? ": no music, left out of the score" : "") + "\n" +
            result.log;
        logs_ += log;
        if (!arguments_.hasLogPath && console_.verbosity() == Verbosity::verbose)
            console_.log(log);
        else
            console_.warnings(result.log, part.source, part.lineOffset);
        if (!result.ok())
            failure_ = Status::failure(nameOf(part) + " failed: " + result.problem.text());
        return result.ok();
    }

    const std::string& logs() const { return logs_; }
    const Status& failure() const { return failure_; }

private:
    static std::string nameOf(const Part& part) { return part.label() + " of " + part.source; }

    const CliArguments& arguments_;
    const Console& console_;
    std::string logs_;
    Status failure_;
};

// Whether both name one file; standard input and output are no file.
bool sameNamedFile(const std::string& a, const std::string& b) {
    return a != standardStreamName && b != standardStreamName && sameFile(a, b);
}

// A log that must not be written over, before anything is written.
Status logProblem(const CliArguments& arguments) {
    if (!arguments.hasLogPath)
        return {};
    for (const std::string& input : arguments.inputs) {
        if (sameNamedFile(input, arguments.logPath))
            return Status::failure("the log file " + arguments.logPath + " is the input file " + input);
    }
    if (sameNamedFile(arguments.scorePath, arguments.logPath))
        return Status::failure("the log file " + arguments.logPath + " is the score");
    return {};
}

Status writeScore(const CliArguments& arguments, ScorePlan& plan) {
    for (const std::string& input : arguments.inputs) {
        if (sameNamedFile(input, arguments.scorePath))
            return Status::failure("the score " + arguments.scorePath + " is the input file " + input);
    }
    const WorkResult work =
        PartPipeline(arguments.converterOptions).run(arguments.inputs, Cutting::always, plan);
    if (!work.status.ok())
        return work.status;
    if (work.partCount == 0)
        return Status::failure("the inputs hold no MuseData part");
    if (!work.allConverted)
        return plan.failure();
    return replaceFile(pathFromText(arguments.scorePath), work.score);
}

} // namespace

int convertScore(const CliArguments& arguments, const Console& console) {
    for (const std::string& input : arguments.inputs) {
        const Status usable = usableInput(input);
        if (!usable.ok()) {
            console.error(usable.problem().text());
            return exitUsageError;
        }
    }
    const Status refused = logProblem(arguments);
    if (!refused.ok()) {
        console.error(refused.problem().text() + "; nothing was written");
        return exitFailed;
    }
    ScorePlan plan(arguments, console);
    const Status written = writeScore(arguments, plan);
    const Status logWritten =
        arguments.hasLogPath ? replaceFile(pathFromText(arguments.logPath), plan.logs()) : Status();
    if (!written.ok()) {
        console.error(written.problem().text() + "; the score " + arguments.scorePath + " is not written");
        return exitFailed;
    }
    if (!logWritten.ok()) {
        console.error(logWritten.problem().text());
        return exitFailed;
    }
    return exitSucceeded;
}

} // namespace vostrel::cli
