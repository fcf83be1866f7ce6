#pragma once

#include <string>
#include <vector>

namespace kelvane::test {

// Bytes written as annotated text: hexadecimal byte pairs, "; comment" to the end of the line,
// and "@N" to continue at byte offset N (the gap is filled with zero bytes). The result is
// padded with zero bytes to size.
std::vector<unsigned char> annotatedBytes(const std::string& text, std::size_t size);

} // namespace kelvane::test
