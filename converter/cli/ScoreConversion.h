#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Turns the parts of one work into one GUIDO score: every part of the inputs (a multi-part file
// gives all of its parts, in order) is converted by its own library call, and the GUIDO documents are
// joined. Each part's GUIDO file is held beside the score as SCORE.part.gmn.tmp while it is read, and
// part N of a multi-part file as SCORE.pN.msd.tmp while it is converted.
class ScoreConversion {
public:
    // Every call gets the converter options; each part's log is copied to the log stream (not owned),
    // after a line that names the part.
    ScoreConversion(std::vector<std::string> converterOptions, std::FILE* log);

    // Converts the inputs and writes their score to scorePath. Returns an empty text when the score
    // was written; otherwise the problem, which names the part that failed, and nothing is written.
    std::string run(const std::vector<std::string>& inputs, const std::filesystem::path& scorePath);

private:
    std::vector<std::string> converterOptions_;
    std::FILE* log_;
};
