#include "ScoreConversion.h"

#include "ExitStatus.h"
#include "command/CliArguments.h"
#include "files/FileAccess.h"
#include "files/FileReplacement.h"
#include "files/PathText.h"
#include "pipeline/PartPipeline.h"

#include <cstdio>
#include <filesystem>

namespace vostrel::cli {

namespace {

// Every part is only kept for the score; the parts' logs are gathered, and the first failure stops.
class ScorePlan : public PartPlan {
public:
    explicit ScorePlan(const std::string& scorePath) : scorePath_(scorePath) {}

    PartSetup setUp(const Part& part) override {
        PartSetup setup;
        setup.inputName = nameOf(part) + " from line " + std::to_string(part.lineOffset + 1);
        setup.outputName = scorePath_;
        return setup;
    }
    bool partDone(const Part& part, const PartResult& result) override {
        logs_ += "--- " + nameOf(part) + "\n" + result.log;
        if (!result.ok())
            failure_ = Status::failure(nameOf(part) + " failed: " + result.problem.text());
        return result.ok();
    }

    const std::string& logs() const { return logs_; }
    const Status& failure() const { return failure_; }

private:
    static std::string nameOf(const Part& part) { return part.label() + " of " + part.source; }

    std::string scorePath_;
    std::string logs_;
    Status failure_;
};

// A file that must not be written over; nothing is written.
int refusal(const std::string& problem) {
    std::fprintf(stderr, "vostrel: %s; nothing was written\n", problem.c_str());
    return kFailed;
}

// Why an input cannot be a part of the score.
Status inputProblem(const std::string& input, const std::string& scorePath) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(pathFromText(input), error))
        return Status::failure("cannot read " + input + " (no such file)");
    if (sameFile(input, scorePath))
        return Status::failure("the score " + scorePath + " is the input file " + input);
    return {};
}

Status writeScore(const CliArguments& arguments, ScorePlan& plan) {
    for (const std::string& input : arguments.inputs) {
        const Status problem = inputProblem(input, arguments.scorePath);
        if (!problem.ok())
            return problem;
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

int convertScore(const CliArguments& arguments) {
    if (arguments.hasLogPath) {
        for (const std::string& file : arguments.inputs) {
            if (sameFile(file, arguments.logPath))
                return refusal("the log file " + arguments.logPath + " is the input file " + file);
        }
        if (sameFile(arguments.scorePath, arguments.logPath))
            return refusal("the log file " + arguments.logPath + " is the score");
    }
    ScorePlan plan(arguments.scorePath);
    const Status written = writeScore(arguments, plan);
    const Status logWritten =
        arguments.hasLogPath ? replaceFile(pathFromText(arguments.logPath), plan.logs()) : Status();
    if (!arguments.hasLogPath)
        std::fputs(plan.logs().c_str(), stderr);
    if (!written.ok()) {
        std::fprintf(stderr, "vostrel: %s; the score %s is not written\n", written.problem().text().c_str(),
                     arguments.scorePath.c_str());
        return kFailed;
    }
    if (!logWritten.ok()) {
        std::fprintf(stderr, "vostrel: %s\n", logWritten.problem().text().c_str());
        return kFailed;
    }
    return kSucceeded;
}

} // namespace vostrel::cli
