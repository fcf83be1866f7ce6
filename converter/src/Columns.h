#pragma once

// Helpers that read the fixed columns of an 80-column MuseData line; they report nothing themselves.
namespace vostrel {

// Width of every line the reader hands on; the line is followed by a terminating zero.
constexpr int lineColumns = 80;

// The character in a 1-based MuseData column of an 80-column line.
inline char columnAt(const char* line, int column) {
    return line[column - 1];
}

// The text that starts at a 1-based MuseData column of a line.
inline const char* fieldAt(const char* line, int column) {
    return line + column - 1;
}

// True for the characters 0 to 9.
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The place of c in set, or -1 when set does not hold it; the set's terminating zero never matches.
inline int indexIn(char c, const char* set) {
    for (int i = 0; set[i] != '\0'; ++i) {
        if (set[i] == c)
            return i;
    }
    return -1;
}

// True when c equals one of the characters of set; the set's terminating zero never matches.
inline bool isOneOf(char c, const char* set) {
    return indexIn(c, set) >= 0;
}

// True when the first count characters of text are blanks (true for a count of 0).
bool isBlank(const char* text, int count);

// Reads a right-aligned number of up to three digits from a 3-column field into value.
// Returns 0, or -1 (value unchanged) for three blanks or a non-digit after the leading blanks.
int parseNumber3(const char* field, int& value);

} // namespace vostrel
