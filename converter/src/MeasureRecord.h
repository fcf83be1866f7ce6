#pragma once

#include "Record.h"

namespace vostrel {

// A bar line ("measure", "mdotted", "mdouble", "mheavy1" to "mheavy4"); written as a bar line in every
// subtrack that holds it, whatever its style.
class MeasureRecord : public Record {
public:
    MeasureRecord() : Record(RecordKind::Measure) {}

    // 1 measure, 2 mdotted, 3 mdouble, 4-7 mheavy1-4; 0 when no keyword matched.
    int barStyle() const { return barStyle_; }
    // Bar number of columns 9-12, -1 when blank.
    int barNumber() const { return barNumber_; }

    int parse(const char* line) override;
    void describe(std::FILE* out) const override;
    int writeGuido(GmnWriter& writer, WriteContext& context) const override;

private:
    int barStyle_ = 0;
    int barNumber_ = -1;
};

// Reads a left-aligned number of up to four digits from a 4-column field; -1 for four blanks.
// Returns -1 for any other character, with value holding what was read before the fault.
int parseBarNumber(const char* field, int& value);

} // namespace vostrel
