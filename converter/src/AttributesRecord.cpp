#include "AttributesRecord.h"

#include "Columns.h"
#include "GmnWriter.h"
#include "WriteContext.h"

#include <climits>
#include <cstdlib>

namespace vostrel {

namespace {

// Reads an integer the way the "%i" conversion of formatted input does: leading white space, a sign,
// "0x" for hexadecimal, a leading "0" for octal. Out-of-range values saturate. Returns the end of the
// number, or null (value unchanged) when there is none.
const char* scanInteger(const char* text, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 0);
    if (end == text)
        return nullptr;
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    return end;
}

// Reads ":" and a number into value.
bool readNumber(const char* text, int& value) {
    return text[0] == ':' && scanInteger(text + 1, value) != nullptr;
}

// Reads ":" and two numbers separated by "/"; both must be there.
bool readMeter(const char* text, int& numerator, int& denominator) {
    if (text[0] != ':')
        return false;
    int first = 0;
    const char* end = scanInteger(text + 1, first);
    if (end == nullptr || *end != '/')
        return false;
    int second = 0;
    if (scanInteger(end + 1, second) == nullptr)
        return false;
    numerator = first;
    denominator = second;
    return true;
}

} // namespace

int AttributesRecord::parse(const char* line) {
    if (columnAt(line, 2) != ' ' && reportStops(MessageId::levelNotSupported, 2))
        return -1;
    if (columnAt(line, 3) != ' ' && reportStops(MessageId::footnoteNotSupported, 3))
        return -1;
    // Visits the first character of every blank-separated word and every further blank of a run.
    // A directive's text is free text: a word in it that reads as a malformed attribute ("T" of
    // "Tempo I") is passed over, while a well-formed one is still read.
    int index = 3;
    while (line[index] != '\0') {
        const bool inDirective = insideDirective();
        if (!readWord(line + index) && !inDirective && reportStops(MessageId::attribute, index + 1))
            return -1;
        while (line[index] != ' ' && line[index] != '\0')
            ++index;
        if (line[index] == ' ')
            ++index;
    }
    return 0;
}

bool AttributesRecord::readWord(const char* text) {
    switch (text[0]) {
    case 'K':
        return readNumber(text + 1, key_);
    case 'Q':
        return readNumber(text + 1, divisions_);
    case 'S':
        return readNumber(text + 1, staves_);
    case 'I':
        return readNumber(text + 1, instruments_);
    case 'X':
        return readNumber(text + 1, xValue_);
    case 'T':
        return readMeter(text + 1, meterNumerator_, meterDenominator_);
    case 'C':
        return readClef(text + 1);
    case 'D':
        return readDirective(text + 1);
    default:
        return true;
    }
}

bool AttributesRecord::readClef(const char* text) {
    if (text[0] == ':')
        return readNumber(text, clef1_);
    if (text[0] == '1')
        return readNumber(text + 1, clef1_);
    if (text[0] == '2')
        return readNumber(text + 1, clef2_);
    return false;
}

bool AttributesRecord::readDirective(const char* text) {
    if (text[0] == ':') {
        directive1_ = text + 1;
        return true;
    }
    if (text[0] != '1' && text[0] != '2')
        return true;
    if (text[1] != ':')
        return false;
    (text[0] == '1' ? directive1_ : directive2_) = text + 2;
    return true;
}

int AttributesRecord::writeGuido(GmnWriter& writer, WriteContext& context) const {
    if (divisions_ != -1)
        context.divisions = divisions_;
    if (staves_ > 1)
        context.staves = staves_;
    if (clef2_ != -1 && context.staves < 2)
        context.staves = 2;
    if (clef1_ != -1) {
        writer.selectStaff(1);
        writer.setClef(clef1_);
    }
    if (clef2_ != -1) {
        writer.selectStaff(2);
        writer.setClef(clef2_);
    }
    if (key_ != noKey) {
        writer.selectStaff(1);
        writer.setKey(key_);
        if (context.staves > 1) {
            writer.selectStaff(2);
            writer.setKey(key_);
        }
    }
    if (meterNumerator_ != -1 && (meterDenominator_ > 0 || isAllaBreve())) {
        writer.selectStaff(1);
        writer.setMeter(meterNumerator_, meterDenominator_);
        if (context.staves > 1) {
            writer.selectStaff(2);
            writer.setMeter(meterNumerator_, meterDenominator_);
        }
    }
    // The directive of the first staff is the movement's tempo heading ("Grave", "Allegro").
    if (context.editionMarks != nullptr) {
        const std::size_t end = directive1_.find_last_not_of(' ');
        if (end != std::string::npos)
            writer.tempo(directive1_.substr(0, end + 1));
    }
    return 0;
}

} // namespace vostrel
