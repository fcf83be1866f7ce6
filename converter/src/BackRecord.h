#pragma once

#include "Record.h"

namespace vostrel {

// A "back" line (time moves backwards) or an "irest" line (time moves forwards). Exists only until
// the time pass has used its step.
class BackRecord : public Record {
public:
    BackRecord() : Record(RecordKind::back) {}

    bool irest() const { return irest_; }
    int skip() const { return skip_; }
    // Digit of column 17, -1 when blank.
    int pass() const { return pass_; }
    // The time step: skip for an irest line, minus skip for a back line.
    int signedSkip() const { return irest_ ? skip_ : -skip_; }

    int parse(const char* line) override;
    void describe(std::FILE* out) const override;

private:
    bool irest_ = false;
    int skip_ = 0;
    int pass_ = -1;
};

// The back record behind a record, or null for any other kind.
BackRecord* asBack(Record* record);

} // namespace vostrel
