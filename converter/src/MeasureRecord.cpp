#include "MeasureRecord.h"

#include "Columns.h"
#include "GmnWriter.h"
#include "WriteContext.h"

#include <cstring>

namespace vostrel {

namespace {
const char* const barKeywords[] = {"measure ", "mdotted ", "mdouble ", "mheavy1 ",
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
        if (std::strncmp(line, barKeywords[style - 1], 8) == 0)
            barStyle_ = style;
    }
    if (barStyle_ == 0 && reportStops(MessageId::unknownRecordType))
        return -1;
    if (parseBarNumber(fieldAt(line, 9), barNumber_) != 0 && reportStops(MessageId::barNumber, 9))
        return -1;
    parseCommonColumns(line);
    return 0;
}

void MeasureRecord::describe(std::FILE* out) const {
    Record::describe(out);
    std::fprintf(out, "m..-record, bar number %i, level %i, track %i", barNumber_, level(), track());
}

namespace {

// The number of an ending word of the form prefix, a digit: "start-end1" gives 1; 0 for other words.
int endingNumber(const char* word, int length, const char* prefix) {
    const int prefixLength = static_cast<int>(std::strlen(prefix));
    if (length != prefixLength + 1 ||
        std::strncmp(word, prefix, static_cast<std::size_t>(prefixLength)) != 0 ||
        !isDigit(word[prefixLength]))
        return 0;
    return word[prefixLength] - '0';
}

} // namespace

int MeasureRecord::readRepeatsAndEndings(const char* line) {
    int discontinued = 0;
    int column = 17;
    // Most bar lines have none.
    static const char blankColumns[] = "                                                                ";
    if (std::memcmp(fieldAt(line, column), blankColumns, lineColumns - column + 1) == 0)
        return 0;
    while (column <= lineColumns) {
        const char* word = fieldAt(line, column);
        int length = 0;
        while (column + length <= lineColumns && word[length] != ' ')
            ++length;
        if (length == 2 && std::strncmp(word, ":|", 2) == 0)
            repeats_ |= repeatEndBit;
        else if (length == 2 && std::strncmp(word, "|:", 2) == 0)
            repeats_ |= repeatBeginBit;
        else if (length == 3 && std::strncmp(word, ":|:", 3) == 0)
            repeats_ |= repeatEndBit | repeatBeginBit;
        else if (const int start = endingNumber(word, length, "start-end"); start != 0)
            endingStart_ = static_cast<std::int8_t>(start);
        else if (const int stop = endingNumber(word, length, "stop-end"); stop != 0)
            endingStop_ = static_cast<std::int8_t>(stop);
        else if (const int disc = endingNumber(word, length, "disc-end"); disc != 0) {
            endingStop_ = static_cast<std::int8_t>(disc);
            discontinued = disc;
        }
        column += length + 1;
    }
    return discontinued;
}

BarMarks MeasureRecord::barMarks() const {
    BarMarks marks;
    marks.style = barStyle_;
    marks.repeatEnd = (repeats_ & repeatEndBit) != 0;
    marks.repeatBegin = (repeats_ & repeatBeginBit) != 0;
    marks.endingStop = endingStop_;
    marks.endingStart = endingStart_;
    marks.endingOpen = (repeats_ & endingOpenBit) != 0;
    return marks;
}

int MeasureRecord::writeGuido(GmnWriter& writer, WriteContext& context) const {
    if (context.editionMarks != nullptr)
        writer.editionBarLine(barMarks());
    else
        writer.barLine();
    return 0;
}

} // namespace vostrel
