#pragma once

#include <string_view>
#include <vector>

namespace vostrel::cli {

// Cuts the text of a MuseData file into its parts, the way multi-part files are published: parts are
// separated by lines "/eof", and lines "//" end the file. Each part is the text between two "/eof"
// lines, byte for byte with its line ends (LF, CR LF or a CR alone); the "/eof" lines and the "//" lines at
// the end of the text are left out, and so are parts that hold nothing but blanks and line ends. A text
// without "/eof" is one part. The parts are views into the given text.
std::vector<std::string_view> splitMultiPartFile(std::string_view text);

// The line number (counted from 1) in the text on which the part, a view into the text, begins.
int firstLineOf(std::string_view text, std::string_view part);

} // namespace vostrel::cli
