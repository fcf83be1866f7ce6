#include "HeaderInfo.h"

#include <limits>

namespace vostrel {

int HeaderInfo::addHeaderLine(const char* line) {
    const int offered = headerLineCount;
    // Only the first dozen values matter; a count that stops at the largest int cannot wrap around
    // into a negative index, however many lines come before the first "$" line.
    if (headerLineCount < std::numeric_limits<int>::max())
        ++headerLineCount;
    if (offered < keptLines) {
        headerLines[offered] = line;
        return 0;
    }
    if (offered < linesInHeader)
        return 0;
    return line[0] == '$' ? 1 : 0;
}

} // namespace vostrel
