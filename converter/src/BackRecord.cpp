#include "BackRecord.h"

#include "Columns.h"

#include <cstring>

namespace vostrel {

BackRecord* asBack(Record* record) {
    return record->kind() == RecordKind::back ? static_cast<BackRecord*>(record) : nullptr;
}

int BackRecord::parse(const char* line) {
    if (std::strncmp(line, "back ", 5) == 0) {
        irest_ = false;
    } else if (std::strncmp(line, "irest", 5) == 0) {
        irest_ = true;
    } else {
        // Nothing else tells the direction, so the first column decides: "i" forwards, "b" backwards.
        irest_ = line[0] == 'i';
        if (reportStops(MessageId::unknownRecordType))
            return -1;
    }
    if (parseNumber3(fieldAt(line, 6), skip_) != 0 && reportStops(MessageId::duration, 6))
        return -1;
    if (!isBlank(fieldAt(line, 9), 4) && reportStops(MessageId::parseError, 9))
        return -1;
    parseCommonColumns(line);
    const char pass = columnAt(line, 17);
    if (isDigit(pass))
        pass_ = pass - '0';
    else if (pass != ' ' && reportStops(MessageId::passNumber, 17))
        return -1;
    return 0;
}

void BackRecord::describe(std::FILE* out) const {
    Record::describe(out);
    std::fprintf(out, "%s", irest_ ? "irest-record" : "back-record");
    std::fprintf(out, ", skip %i, level %i, track %i", skip_, level(), track());
}

} // namespace vostrel
