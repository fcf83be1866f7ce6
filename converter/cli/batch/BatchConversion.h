#pragma once

#include "BatchInputs.h"
#include "BatchProgress.h"
#include "BatchReport.h"
#include "Console.h"
#include "pipeline/PartPipeline.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vostrel::cli {

// Batch mode: many MuseData files into one output folder, each file through the part pipeline (a
// multi-part file gives its parts and their score); shows each GUIDO file's outcome and a summary.
class BatchConversion {
public:
    // Every library call gets the converter options. The report stream (not owned) receives the
    // progress, the failures and the summary (only the failures and the counts when the console is
    // quiet); the console (not owned) each log when verbose; the page (not owned, may be null) a row
    // for each GUIDO file.
    BatchConversion(std::filesystem::path outputDirectory, std::vector<std::string> converterOptions,
                    const Console& console, std::FILE* report, BatchReport* page = nullptr);

    // Converts the files in order into the output folder, which must exist. Returns 0 when every
    // conversion succeeded, 1 otherwise.
    int run(const std::vector<BatchFile>& files);

    // Where the parts of one file go; defined with the class.
    class FilePlan;

private:
    void convertFile(const BatchFile& file);
    // The score of a multi-part input as OUTDIR/<outputName>.gmn, unless a part failed, and its log:
    // the list of its parts, then the outcome.
    void writeScore(const BatchFile& file, const WorkResult& work, const FilePlan& plan);
    // A name of this run's outputs that no earlier input took.
    Status claimName(const std::filesystem::path& outputName);
    // The output's folder below OUTDIR, made when missing (looked at once in a run).
    Status makeFolderOf(const std::filesystem::path& output);
    void record(BatchRow row);
    std::filesystem::path outputPath(const std::filesystem::path& outputName, const char* extension) const;

    std::filesystem::path outputDirectory_;
    PartPipeline pipeline_;
    const Console& console_;
    BatchProgress progress_;
    BatchReport* page_;
    // The output names taken so far in this run; a second input of the same name is refused.
    std::set<std::filesystem::path> usedNames_;
    // The folders of outputs that this run made or found.
    std::set<std::filesystem::path> madeFolders_;
};

} // namespace vostrel::cli
