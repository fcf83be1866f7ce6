#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vostrel::cli {

// One part of a score: the GUIDO document that the library wrote for it, and its instrument's name.
struct ScorePart {
    std::string guido;
    std::string instrument;
};

// Joins the parts' GUIDO documents into one: their sequences in part order, each part's staff numbers
// moved past the staves of the parts before it, the instrument's name (\instr) on each part's first
// sequence, and the title and composer (\title, \composer) on the score's first. A name that is empty
// is left out. Everything else of a part's text is kept as the library wrote it.
std::string assembleScore(const std::vector<ScorePart>& parts, const std::string& title,
                          const std::string& composer);

// A part converted by the library: its MuseData text and the GUIDO document written for it.
struct ConvertedPart {
    std::string_view museData;
    std::string guido;
};

// The score of the converted parts, in their order: each part's instrument named by its header, the
// title and composer taken from the first part whose header gives them.
std::string assembleScore(const std::vector<ConvertedPart>& parts);

} // namespace vostrel::cli
