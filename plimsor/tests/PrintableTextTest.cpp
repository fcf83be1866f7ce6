/*
 * Checks printableText against a table of raw byte strings and the text expected for each.
 * Readable text, including multi-byte UTF-8, must come back unchanged, while control characters
 * and bytes that form no valid UTF-8 must appear as \x and two hex digits.
 */
#include "PrintableText.h"

#include <gtest/gtest.h>

#include <string>

namespace plim {
namespace {

struct PrintableCase {
    std::string text;
    std::string shown;
};

TEST(PrintableText, EscapesEveryByteThatIsNotText) {
    // The row with the zero byte passes its length, 3, because std::string built from a plain
    // literal would end at that byte and hold only "a".
    const PrintableCase cases[] = {
        {"song.mid: 'x' = 1", "song.mid: 'x' = 1"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\t\r\n\x1B\x7F", "\\x09\\x0D\\x0A\\x1B\\x7F"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"}, // é € 𝄞
        {"\xC2\x85", "\\xC2\\x85"},                   // C1 control
        {"\xFF\xFE", "\\xFF\\xFE"},                   // no UTF-8
        {"\xC3", "\\xC3"},                            // cut short
        {"\xC0\xAF", "\\xC0\\xAF"},                   // overlong
        {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},          // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // beyond Unicode
        {"\\x41", "\\x41"},                           // a backslash stays as it is
    };
    for (const PrintableCase& c : cases)
        EXPECT_EQ(printableText(c.text), c.shown) << c.shown;
}

} // namespace
} // namespace plim
