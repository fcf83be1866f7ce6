#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kelvane::host {

// How much of a score file the host reads, so that reading any file, however made, costs at most
// 64 MiB and 20 bytes for each byte of its text; what lies beyond is refused with the limit named.

// The most bytes of a MusicXML file, of an .mxl container and of an entry inside it (standard input
// included).
constexpr std::size_t largestScoreText = std::size_t{256} << 20;

// The most bytes of a JSON score file, the format the host's own tools and tests write: its tree
// takes up to 40 bytes for each byte of text (nested arrays), real score files a fifth of that.
constexpr std::size_t largestJsonScore = std::size_t{2} << 20;

// The XML tree of a MusicXML text takes 64 bytes for each element, attribute and piece of text.
// Real MusicXML spends 8 bytes or more on each (17 in the MusicXML test suite, 8.4 written without
// any spaces); a text that holds more than one for every 6 bytes, beyond the first 524288, is
// refused. Returns why (naming the count and the limit), or nothing when the text is within it.
std::optional<std::string> markupBeyondLimit(const std::string& text);

} // namespace kelvane::host
