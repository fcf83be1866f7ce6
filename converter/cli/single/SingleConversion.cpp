#include "SingleConversion.h"

#include "Console.h"
#include "ExitStatus.h"
#include "command/CliArguments.h"
#include "pipeline/PartPipeline.h"

namespace vostrel::cli {

namespace {

// The input as it is, into the output and the log that the command line names.
class SinglePlan : public PartPlan {
public:
    SinglePlan(const CliArguments& arguments, const Console& console)
        : arguments_(arguments), console_(console) {}

    PartSetup setUp(const Part&) override {
        PartSetup setup;
        setup.inputName = arguments_.input;
        setup.output = arguments_.outputPath;
        if (arguments_.hasLogPath)
            setup.log = arguments_.logPath;
        setup.musicRequired = true;
        return setup;
    }
    bool partDone(const Part& part, const PartResult& result) override {
        if (!arguments_.hasLogPath && console_.verbosity() == Verbosity::verbose)
            console_.log(result.log);
        else
            console_.warnings(result.log, part.source, part.lineOffset);
        result_ = result;
        return true;
    }

    const PartResult& result() const { return result_; }

private:
    const CliArguments& arguments_;
    const Console& console_;
    PartResult result_;
};

} // namespace

int convertSingleFile(const CliArguments& arguments, const Console& console) {
    const Status input = usableInput(arguments.input);
    if (!input.ok()) {
        console.error(input.problem().text());
        return exitUsageError;
    }
    SinglePlan plan(arguments, console);
    PartPipeline(arguments.converterOptions).run({arguments.input}, Cutting::none, plan);
    if (plan.result().ok())
        return exitSucceeded;
    console.error(plan.result().problem.text());
    return exitFailed;
}

} // namespace vostrel::cli
