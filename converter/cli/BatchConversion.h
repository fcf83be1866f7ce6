#pragma once

#include "BatchReport.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Converts many MuseData files into one output folder, one library call per file or per part of a
// multi-part file, whose parts are also joined into its score; reports each result and a summary.
class BatchConversion {
public:
    // Every call gets the converter options, then the output option, then its input. The report
    // stream (not owned) receives one line per conversion and the summary; the page (not owned, may
    // be null) gets a row for each.
    BatchConversion(std::filesystem::path outputDirectory, std::vector<std::string> converterOptions,
                    std::FILE* report, BatchReport* page = nullptr);

    // Converts the files in order into the output folder, which must exist. Returns 0 when every
    // conversion succeeded, 1 otherwise.
    int run(const std::vector<std::filesystem::path>& files);

private:
    void convertFile(const std::filesystem::path& file);
    // Each true when the part's GUIDO file was written.
    bool convertPart(std::string_view part, const std::string& name);
    // One library call: input into <name>.gmn with its log <name>.log in the output folder.
    bool convert(const std::string& inputPath, const std::string& name);
    // The score of a multi-part input as <name>.gmn, unless a part failed (the problem names it), and
    // its log <name>.log: the list of its parts, then the outcome.
    void writeScore(const std::filesystem::path& input, const std::string& name, const std::string& score,
                    const std::string& partList, std::string problem);
    void reportResult(bool ok, const std::string& outputPath, const std::string& problem);

    std::filesystem::path outputDirectory_;
    std::vector<std::string> converterOptions_;
    std::FILE* report_;
    BatchReport* page_;
    // What the conversion under way converts, as the page names it.
    std::string source_;
    // The output names taken so far in this run; a second input of the same name is refused.
    std::set<std::string> usedNames_;
    int converted_ = 0;
    int failed_ = 0;
};
