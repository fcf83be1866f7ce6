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
// is left out; a title too wide for the page is drawn smaller, and shortened when still too wide.
// The tempo words (\tempo) are kept in the first part only, and the room a part leaves above its
// staff for figures (\staff<N,dy=...>) becomes the room above the score's first staff, below every
// system; a part with figures that another staff follows also keeps room below its own staff.
// Everything else of a part's text is kept as the library wrote it.
std::string assembleScore(const std::vector<ScorePart>& parts, const std::string& title,
                          const std::string& composer);

// A part converted by the library: its MuseData text, the trailer of the file it was cut from, and
// the GUIDO document written for it.
struct ConvertedPart {
    std::string_view museData;
    std::string_view trailer;
    std::string guido;
};

// The score of the converted parts, in their order: each part's instrument named by its header, the
// title and composer taken from the first part whose header (or file's trailer) gives them.
std::string assembleScore(const std::vector<ConvertedPart>& parts);

// The title tag of a score (with a leading blank), drawn smaller when the title is too wide for the
// page at the engine's size for titles, and shortened at a word when it is still too wide at the
// smallest size; empty for an empty title.
std::string titleTag(const std::string& title);

} // namespace vostrel::cli
