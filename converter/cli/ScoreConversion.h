#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Turns the parts of one work into one GUIDO score: every part of the inputs (a multi-part file
// gives all of its parts, in order) is converted by its own library call, and the GUIDO documents are
// joined. While a part is converted, its text and GUIDO file are held beside the score in temporary
// files SCORE.pN.msd.XXXXXX and SCORE.pN.gmn.XXXXXX.
class ScoreConversion {
public:
    // Every call gets the converter options; each part's log is appended to the log text (not
    // owned), after a line that names the part.
    ScoreConversion(std::vector<std::string> converterOptions, std::string& log);

    // Converts the inputs and writes their score to scorePath. Returns an empty text when the score
    // was written; otherwise the problem, which names the part that failed, and nothing is written.
    std::string run(const std::vector<std::string>& inputs, const std::filesystem::path& scorePath);

private:
    std::vector<std::string> converterOptions_;
    std::string& log_;
};
