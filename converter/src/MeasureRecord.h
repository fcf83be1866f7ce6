#pragma once

#include "EditionMarks.h"
#include "Record.h"

#include <cstdint>

namespace vostrel {

// A bar line ("measure", "mdotted", "mdouble", "mheavy1" to "mheavy4"); written as a bar line in every
// subtrack that holds it, whatever its style.
class MeasureRecord : public Record {
public:
    MeasureRecord() : Record(RecordKind::measure) {}

    // 1 measure, 2 mdotted, 3 mdouble, 4-7 mheavy1-4; 0 when no keyword matched.
    int barStyle() const { return barStyle_; }
    // Bar number of columns 9-12, -1 when blank.
    int barNumber() const { return barNumber_; }

    // Reads the repeat signs (":|", "|:", ":|:") and the endings ("start-endN", "stop-endN",
    // "disc-endN") among the words of columns 17-80, which the defined conversion does not read.
    // Returns the number of an ending that is discontinued at this bar line, 0 for none.
    int readRepeatsAndEndings(const char* line);
    // The ending that begins after this bar line is later discontinued rather than closed.
    void setEndingOpen() { repeats_ |= endingOpenBit; }
    int endingStart() const { return endingStart_; }
    BarMarks barMarks() const;

    int parse(const char* line) override;
    void describe(std::FILE* out) const override;
    int writeGuido(GmnWriter& writer, WriteContext& context) const override;

private:
    int barStyle_ = 0;
    int barNumber_ = -1;
    enum : std::uint8_t { repeatEndBit = 1, repeatBeginBit = 2, endingOpenBit = 4 };
    // One byte each, in the room after the bar number that the record's alignment leaves.
    std::uint8_t repeats_ = 0;
    std::int8_t endingStop_ = 0;
    std::int8_t endingStart_ = 0;
};

// Reads a left-aligned number of up to four digits from a 4-column field; -1 for four blanks.
// Returns -1 for any other character, with value holding what was read before the fault.
int parseBarNumber(const char* field, int& value);

} // namespace vostrel
