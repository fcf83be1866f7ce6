#include "HeaderInfo.h"

namespace vostrel {

int HeaderInfo::addHeaderLine(const char* line) {
    const int offered = headerLineCount++;
    if (offered < kKeptLines) {
        headerLines[offered] = line;
        return 0;
    }
    if (offered < kHeaderLines)
        return 0;
    return line[0] == '$' ? 1 : 0;
}

} // namespace vostrel
