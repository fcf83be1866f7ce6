#pragma once

#include "BatchInputs.h"
#include "BatchProgress.h"
#include "BatchReport.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct ConversionRequest;

// Converts many MuseData files into one output folder, one library call per file or per part of a
// multi-part file, whose parts are also joined into its score; shows each result and a summary.
class BatchConversion {
public:
    // Every call gets the converter options, then the output option, then its input. The report
    // stream (not owned) receives the progress, the failures and the summary; the page (not owned,
    // may be null) gets a row for each GUIDO file.
    BatchConversion(std::filesystem::path outputDirectory, std::vector<std::string> converterOptions,
                    std::FILE* report, BatchReport* page = nullptr);

    // Converts the files in order into the output folder, which must exist. Returns 0 when every
    // conversion succeeded, 1 otherwise.
    int run(const std::vector<BatchFile>& files);

private:
    void convertFile(const BatchFile& file);
    // Each true when the GUIDO file was written.
    bool convertPart(const BatchFile& file, std::string_view text, std::string_view part, std::size_t number);
    // One library call: the request's input into OUTDIR/<outputName>.gmn with its log beside it;
    // `source` names what is converted on the page.
    bool convert(ConversionRequest& request, const std::filesystem::path& outputName,
                 const std::string& source);
    // The score of a multi-part input as OUTDIR/<outputName>.gmn, unless a part failed (the problem
    // names it), and its log: the list of its parts, then the outcome.
    void writeScore(const BatchFile& file, std::size_t partCount, const std::string& score,
                    const std::string& partList, std::string problem);
    // A name of this run's outputs that no earlier input took; false (reported) otherwise.
    bool claimName(const std::filesystem::path& outputName, const std::string& source,
                   const std::filesystem::path& gmn);
    void record(bool ok, const std::string& source, const std::filesystem::path& gmn,
                const std::string& problem, const std::string& log);

    std::filesystem::path outputDirectory_;
    std::vector<std::string> converterOptions_;
    BatchProgress progress_;
    BatchReport* page_;
    // The output names taken so far in this run; a second input of the same name is refused.
    std::set<std::filesystem::path> usedNames_;
};
