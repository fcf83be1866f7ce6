#pragma once

#include "DurationText.h"
#include "TextOutput.h"

#include <cstdint>

namespace kelvane {

// The number of the OutputBuffer hold that keeps a staff's first sequence back until it is known
// whether the staff has another one.
constexpr std::int32_t stemHold = 2;

// The meter of a measure as a fraction of a whole note, unreduced.
struct Meter {
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;

    bool operator==(const Meter& other) const {
        return numerator == other.numerator && denominator == other.denominator;
    }
    bool operator!=(const Meter& other) const { return !(*this == other); }
};

// Writes the framing of an export around the entries: the header comments, the segment's braces,
// each sequence's opening and closing, keys, meters, fillers for stretches without entries, bar
// lines and measure comments. Counts the sequences of the file and of the current staff, which
// decide separators and whether fillers are rests or invisible events.
class FramingWriter {
public:
    // Writes through output (not owned) with the option bits of optionWord.
    FramingWriter(TextOutput& output, std::uint32_t optionWord) : output_(output), options_(optionWord) {}

    // The header comments (with optComments) and the segment's opening brace.
    void openDocument();
    // The segment's closing brace.
    void closeDocument();

    // The staff after the current one begins; its first sequence fills with rests.
    void nextStaff();

    // Opens a sequence of the current staff in keyCode, with the separator from the one before;
    // when the staff has more than one, the first one's stems go up and the others' down.
    void openSequence(std::int32_t keyCode);
    void closeSequence();

    void writeKey(std::int32_t keyCode);
    void writeMeter(const Meter& meter);

    // Fillers, rests in the first sequence of a staff and invisible events in the others: a gap of
    // length host units, a stretch of numerator/denominator whole notes, and the rest of a measure
    // from position on (nothing when the measure is full).
    void writeGap(std::int64_t length);
    void writeStretch(std::int64_t numerator, std::int64_t denominator);
    void completeMeasure(std::int64_t position, const Meter& meter);

    // What follows every measure of a sequence but the region's last: bar line, and after every
    // third measure a line break and the number of the next measure.
    void writeBarLine(int measure);
    // The bar line alone (with optStaffNumbersAndBars).
    void writeBar();

private:
    bool option(std::uint32_t mask) const { return (options_ & mask) != 0; }
    void writeHeader();
    void writeStemDirection();
    Filler filler() const { return sequencesInStaff_ == 1 ? Filler::rest : Filler::empty; }

    TextOutput& output_;
    const std::uint32_t options_;
    int sequencesWritten_ = 0;
    int staffOrdinal_ = 1;
    int sequencesInStaff_ = 0;
};

} // namespace kelvane
