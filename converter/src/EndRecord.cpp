#include "EndRecord.h"

#include <cstring>

namespace vostrel {

int EndRecord::parse(const char* line) {
    if (std::strncmp(line, "/FINE", 5) == 0)
        fine_ = true;
    else if (std::strncmp(line, "/END", 4) == 0)
        fine_ = false;
    else if (reportStops(MessageId::unknownRecordType))
        return -1;
    return 0;
}

void EndRecord::describe(std::FILE* out) const {
    Record::describe(out);
    std::fprintf(out, "%s", fine_ ? "/FINE-record" : "/END-record");
}

} // namespace vostrel
