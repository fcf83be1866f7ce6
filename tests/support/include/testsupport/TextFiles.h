#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The bytes of a file; throws std::runtime_error naming the file when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// The same bytes as numbers.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);

// Writes the text as the whole file; throws std::runtime_error naming the file when that fails.
void writeFile(const std::filesystem::path& path, const std::string& text);

// The lines of a text without their line feeds (a carriage return before one stays); a final line
// feed ends the last line rather than starting an empty one.
std::vector<std::string> splitLines(const std::string& text);

// piece written `times` times over, for texts too long to write out in a test.
std::string repeated(const std::string& piece, std::size_t times);

} // namespace testsupport
