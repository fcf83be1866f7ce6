#pragma once

#include <cstdio>

namespace vostrel {

enum class LineStatus { Read, EndOfFile, Failed };

// Reads the next line of a MuseData file into an 80-column line (81 characters with the terminating
// zero). A line ends with a line feed, a carriage return followed by a line feed, or a carriage return
// alone, on every platform. Characters after column 80 are dropped; from the line end, or from a zero
// character, on the columns are blanks. EndOfFile when nothing was left to read, Failed on a read error.
LineStatus readLine(std::FILE* input, char* line);

} // namespace vostrel
