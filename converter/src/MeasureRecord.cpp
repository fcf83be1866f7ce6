/*
 * Turns a bar line record into a style and a bar number, then writes the same plain bar line for
 * each style. The keyword and number are read by parse, where reportStops decides whether a fault
 * ends it.
 */
#include "MeasureRecord.h"

#include "Columns.h"
#include "GmnWriter.h"

#include <cstring>

namespace vostrel {

namespace {
const char* const kBarKeywords[] = {"measure ", "mdotted ", "mdouble ", "mheavy1 ",
                                    "mheavy2 ", "mheavy3 ", "mheavy4 "};
}

int parseBarNumber(const char* field, int& value) {
    value = 0;
    int digits = 0;
    while (digits < 4 && isDigit(field[digits])) {
        value = value * 10 + (field[digits] - '0');
        ++digits;
    }
    // "12  " gives 12 and "12a " fails here with value 12; "1 2 " passes this test but fails the
    // blank check below.
    if (digits < 4 && field[digits] != ' ')
        return -1;
    if (digits == 0)
        value = -1;
    return isBlank(field + digits, 4 - digits) ? 0 : -1;
}

int MeasureRecord::parse(const char* line) {
    barStyle_ = 0;
    for (int style = 1; style <= 7; ++style) {
        if (std::strncmp(line, kBarKeywords[style - 1], 8) == 0)
            barStyle_ = style;
    }
    if (barStyle_ == 0 && reportStops(MessageId::UnknownRecordType))
        return -1;
    // If the fault does not stop parsing, barNumber_ keeps what was read before it.
    if (parseBarNumber(fieldAt(line, 9), barNumber_) != 0 && reportStops(MessageId::BarNumber, 9))
        return -1;
    parseCommonColumns(line);
    return 0;
}

void MeasureRecord::describe(std::FILE* out) const {
    Record::describe(out);
    std::fprintf(out, "m..-record, bar number %i, level %i, track %i", barNumber_, level(), track());
}

int MeasureRecord::writeGuido(GmnWriter& writer, WriteContext&) const {
    writer.barLine();
    return 0;
}

} // namespace vostrel
