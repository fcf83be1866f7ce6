#include "Record.h"

#include "Columns.h"

#include <cinttypes>

namespace vostrel {

namespace {
int liveRecords = 0;
}

Record::Record(RecordKind kind) : kind_(static_cast<std::int8_t>(kind)) {
    ++liveRecords;
}

Record::~Record() {
    --liveRecords;
}

int Record::liveCount() {
    return liveRecords;
}

void Record::release() {
    // The destructor is virtual, so the delete uses the derived class's operator delete; for a
    // record made in an arena that returns no memory. The caller must not touch the record
    // afterwards.
    if (--refCount_ == 0)
        delete this;
}

int Record::writeGuido(GmnWriter&, WriteContext&) const {
    return 0;
}

void Record::appendLine(const char*) {}

void Record::describe(std::FILE* out) const {
    std::fprintf(out, "at time %" PRId64 " ", time_);
    if (kind() == RecordKind::unknown)
        std::fprintf(out, "an unknown record");
}

int Record::parse(const char*) {
    return 0;
}

bool Record::reportStops(MessageId id, int column) const {
    return report(id, lineNumber_, column) == Severity::error;
}

int Record::parseCommonColumns(const char* line) {
    if (columnAt(line, 13) != ' ' && reportStops(MessageId::footnoteNotSupported, 13))
        return -1;
    const char level = columnAt(line, 14);
    if (level != ' ') {
        if (isDigit(level))
            level_ = static_cast<std::int8_t>(level - '0');
        if (reportStops(MessageId::levelNotSupported, 14))
            return -1;
    }
    const char track = columnAt(line, 15);
    if (isDigit(track))
        track_ = static_cast<std::int8_t>(track - '0');
    else if (track != ' ' && reportStops(MessageId::trackNumber, 15))
        return -1;
    return 0;
}

} // namespace vostrel
