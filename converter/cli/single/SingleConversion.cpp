#include "SingleConversion.h"

#include "ExitStatus.h"
#include "command/CliArguments.h"
#include "pipeline/PartPipeline.h"

#include <cstdio>

namespace vostrel::cli {

namespace {

// The input as it is, into the output and the log that the command line names.
class SinglePlan : public PartPlan {
public:
    explicit SinglePlan(const CliArguments& arguments) : arguments_(arguments) {}

    PartSetup setUp(const Part&) override {
        PartSetup setup;
        setup.inputName = arguments_.input;
        setup.output = arguments_.outputPath;
        if (arguments_.hasLogPath)
            setup.log = arguments_.logPath;
        return setup;
    }
    bool partDone(const Part&, const PartResult& result) override {
        result_ = result;
        return true;
    }

    const PartResult& result() const { return result_; }

private:
    const CliArguments& arguments_;
    PartResult result_;
};

} // namespace

int convertSingleFile(const CliArguments& arguments) {
    SinglePlan plan(arguments);
    PartPipeline(arguments.converterOptions).run({arguments.input}, Cutting::none, plan);
    if (!arguments.hasLogPath)
        std::fputs(plan.result().log.c_str(), stderr);
    if (plan.result().ok())
        return kSucceeded;
    std::fprintf(stderr, "vostrel: %s\n", plan.result().problem.text().c_str());
    return kFailed;
}

} // namespace vostrel::cli
