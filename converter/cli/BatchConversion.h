#pragma once

#include "BatchInputs.h"
#include "BatchReport.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct ConversionRequest;

// Converts many MuseData files into one output folder, one library call per file or per part of a
// multi-part file, and reports each result and a summary.
class BatchConversion {
public:
    // Every call gets the converter options, then the output option, then its input. The report
    // stream (not owned) receives the progress, the failures and the summary.
    BatchConversion(std::filesystem::path outputDirectory, std::vector<std::string> converterOptions,
                    std::FILE* report);

    // Converts the files in order into the output folder, which must exist. Returns 0 when every
    // conversion succeeded, 1 otherwise.
    int run(const std::vector<BatchFile>& files);

private:
    void convertFile(const BatchFile& file, BatchReport& report);
    void convertPart(const BatchFile& file, std::string_view part, const std::string& partLabel,
                     int lineOffset, const std::filesystem::path& outputName, BatchReport& report);
    // One library call: the request's input into OUTDIR/<outputName>.gmn with its log beside it.
    void convert(ConversionRequest& request, const std::filesystem::path& outputName, BatchReport& report);

    std::filesystem::path outputDirectory_;
    std::vector<std::string> converterOptions_;
    std::FILE* report_;
    // The output names taken so far in this run; a second input of the same name is refused.
    std::set<std::filesystem::path> usedNames_;
};
