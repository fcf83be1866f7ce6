#pragma once

#include <string>
#include <vector>

namespace vostrel::test {

// The tokens of a GUIDO text that the conversion without the edition's marks writes as well: comment
// lines dropped; the edition's tags (dynamics, hairpins, words, tempo, figures, ornaments,
// articulations, cautionary accidentals, breath marks, endings, the staff's distance for figures) left
// out with the ranges they open;
// each bar line tag (a repeat sign, or both of ":|:", a double or final bar) read as "|". Tags, events,
// bar lines, braces, commas and closing parentheses are one token each.
std::vector<std::string> editionFreeTokens(const std::string& gmn);

} // namespace vostrel::test
