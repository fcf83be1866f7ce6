#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Bytes written as annotated text: pairs of hex digits separated by blanks, ";" starting a comment
// that runs to the end of the line ("90 3c 50 ; note-on C4"), and "@N" to continue at the decimal byte
// offset N (the gap filled with zero bytes). Throws std::invalid_argument on any other word and on an
// offset behind the bytes already given.
Bytes annotatedBytes(const std::string& text);

// The same bytes padded with zero bytes to `size`; throws std::invalid_argument when there are more.
Bytes annotatedBytes(const std::string& text, std::size_t size);

} // namespace testsupport
