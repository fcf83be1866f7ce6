#pragma once

#include <array>
#include <string>

namespace vostrel {

// The leading header lines of a MuseData file. The first eleven lines that are not comments belong
// to the header; the first nine are kept. The header ends at the first "$" line after them.
struct HeaderInfo {
    static constexpr int keptLines = 9;
    static constexpr int linesInHeader = 11;

    int headerLineCount = 0;
    std::array<std::string, keptLines> headerLines;

    // Offers one 80-column line; 0 when the line belongs to the header (kept or ignored), 1 when the
    // header has ended and this line is the first record line.
    int addHeaderLine(const char* line);
};

} // namespace vostrel
