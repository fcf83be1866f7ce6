#include "BatchConversion.h"

#include "files/FileAccess.h"
#include "files/FileIdentity.h"
#include "files/FileReplacement.h"
#include "files/PathText.h"
#include "pipeline/ConversionLog.h"

#include <chrono>
#include <utility>

namespace vostrel::cli {

namespace fs = std::filesystem;

namespace {

// The name of part `number` (counted from 1), numbered like the published single-part files.
fs::path partName(const fs::path& name, std::size_t number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-p%02d", static_cast<int>(number));
    fs::path part = name;
    part += suffix;
    return part;
}

} // namespace

// A file converted as it is gives OUTDIR/NAME.gmn and NAME.log; part NN of a multi-part file gives
// NAME-pNN.gmn and NAME-pNN.log; a file or part without music gives its log only. Every outcome is
// recorded, and the parts listed for the score's log.
class BatchConversion::FilePlan : public PartPlan {
public:
    FilePlan(BatchConversion& batch, const BatchFile& file) : batch_(batch), file_(file) {}

    PartSetup setUp(const Part& part) override {
        PartSetup setup;
        setup.inputName =
            part.whole ? part.source : sourceOf(part) + " from line " + std::to_string(part.lineOffset + 1);
        const fs::path name = outputName(part);
        setup.output = pathText(batch_.outputPath(name, ".gmn"));
        setup.log = pathText(batch_.outputPath(name, ".log"));
        setup.refusal = batch_.claimName(name).about(sourceOf(part));
        if (setup.refusal.ok())
            setup.refusal = batch_.makeFolderOf(pathFromText(setup.output));
        return setup;
    }

    bool partDone(const Part& part, const PartResult& result) override {
        batch_.console_.log(result.log);
        const fs::path gmn = batch_.outputPath(outputName(part), ".gmn");
        const bool noMusic = result.status == PartStatus::noMusic;
        batch_.record({sourceOf(part), gmn, fs::path(gmn).replace_extension(".log"),
                       result.status == PartStatus::converted, noMusic,
                       result.ok() ? std::string() : result.problem.text(), warningsIn(result.log)});
        if (part.whole)
            return true;
        partList_ +=
            part.label() + ": " +
            (noMusic ? std::string("no music") : pathText(gmn.filename()) + (result.ok() ? "" : " failed")) +
            "\n";
        if (!result.ok() && firstFailure_.empty())
            firstFailure_ = part.label();
        return true;
    }

    // The part list of the score's log: "part N (INSTRUMENT): NAME-pNN.gmn", " failed" after a failure.
    const std::string& partList() const { return partList_; }
    // The label of the first part that failed.
    const std::string& firstFailure() const { return firstFailure_; }

private:
    fs::path outputName(const Part& part) const {
        return part.whole ? file_.outputName : partName(file_.outputName, part.number);
    }
    static std::string sourceOf(const Part& part) {
        return part.whole ? part.source : part.source + ", " + part.label();
    }
    BatchConversion& batch_;
    const BatchFile& file_;
    std::string partList_;
    std::string firstFailure_;
};

BatchConversion::BatchConversion(fs::path outputDirectory, std::vector<std::string> converterOptions,
                                 const Console& console, std::FILE* report, BatchReport* page)
    : outputDirectory_(std::move(outputDirectory)), pipeline_(std::move(converterOptions)), console_(console),
      progress_(report, console.verbosity() == Verbosity::quiet), page_(page) {}

int BatchConversion::run(const std::vector<BatchFile>& files) {
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < files.size(); ++i) {
        progress_.startFile(static_cast<int>(i + 1), static_cast<int>(files.size()), pathText(files[i].path));
        convertFile(files[i]);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    progress_.finish(seconds.count());
    return progress_.failureCount() == 0 ? 0 : 1;
}

void BatchConversion::convertFile(const BatchFile& file) {
    FilePlan plan(*this, file);
    const WorkResult work = pipeline_.run({pathText(file.path)}, Cutting::multiPartFiles, plan);
    if (!work.status.ok())
        record({pathText(file.path),
                outputPath(file.outputName, ".gmn"),
                outputPath(file.outputName, ".log"),
                false,
                false,
                work.status.problem().text(),
                {}});
    else if (work.cut)
        writeScore(file, work, plan);
}

void BatchConversion::writeScore(const BatchFile& file, const WorkResult& work, const FilePlan& plan) {
    const fs::path gmn = outputPath(file.outputName, ".gmn");
    const std::string source = pathText(file.path);
    const std::string row = source + ", score of " + std::to_string(work.partCount) + " parts";
    Status status = claimName(file.outputName);
    if (!status.ok()) {
        record({row,
                gmn,
                outputPath(file.outputName, ".log"),
                false,
                false,
                status.about(row).problem().text(),
                {}});
        return;
    }
    if (!work.allConverted)
        status = Status::failure(plan.firstFailure() + " failed");
    if (status.ok() && sameFile(source, pathText(gmn)))
        status = Status::failure("the output file " + pathText(gmn) + " is the input file");
    if (status.ok())
        status = replaceFile(gmn, work.score);
    const std::string outcome = status.ok() ? "score written: " + pathText(gmn.filename())
                                            : "ERROR:score not written: " + status.problem().text();
    const std::string log = "score of " + source + "\n" + plan.partList() + outcome + "\n";
    const Status logStatus = replaceFile(outputPath(file.outputName, ".log"), log);
    const std::string problem = !status.ok()      ? source + ": score not written: " + status.problem().text()
                                : !logStatus.ok() ? source + ": " + logStatus.problem().text()
                                                  : std::string();
    record({row, gmn, outputPath(file.outputName, ".log"), problem.empty(), false, problem, {}});
}

Status BatchConversion::makeFolderOf(const fs::path& output) {
    const fs::path folder = output.parent_path();
    if (madeFolders_.count(folder) != 0)
        return {};
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return Status::failure("cannot create the folder " + pathText(folder) + ": " + error.message());
    madeFolders_.insert(folder);
    return {};
}

Status BatchConversion::claimName(const fs::path& outputName) {
    if (usedNames_.insert(outputName).second)
        return {};
    return Status::failure("an earlier input of this run has the same output name");
}

void BatchConversion::record(BatchRow row) {
    progress_.add(row);
    if (page_ != nullptr)
        page_->add(std::move(row));
}

fs::path BatchConversion::outputPath(const fs::path& outputName, const char* extension) const {
    return outputDirectory_ / pathFromText(pathText(outputName) + extension);
}

} // namespace vostrel::cli
