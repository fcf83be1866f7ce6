#pragma once

#include <string_view>
#include <vector>

namespace vostrel::cli {

// Cuts the text of a MuseData file into its parts, the way multi-part files are published: parts are
// separated by lines "/eof", and lines "//" end the file; what follows the final "//" line, when no
// line "/eof" does, is the file's trailer (reference records of the work), no part. Each part is the text
// between two "/eof" lines, byte for byte with its line ends (LF, CR LF or a CR alone); the "/eof" lines, the
// "//" lines at the end of the parts and the trailer are left out, and so are parts that hold nothing but
// blanks and line ends. A text without "/eof" is one part. The parts are views into the given text.
std::vector<std::string_view> splitMultiPartFile(std::string_view text);

// The trailer of a multi-part file's text: the lines after its final "//" line when none of them is
// a line "/eof"; empty otherwise.
std::string_view multiPartTrailer(std::string_view text);

// The line number (counted from 1) in the text on which the part, a view into the text, begins.
int firstLineOf(std::string_view text, std::string_view part);

} // namespace vostrel::cli
