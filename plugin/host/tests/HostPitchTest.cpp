/*
 * Checks the pitch arithmetic of the host against tables of expected values: key names to key
 * codes, codes to tonics and signature alterations, and diatonic positions to key numbers.
 * Signature checks take their code from keyCodeOfName, so a broken name lookup shows up there as
 * well. Steps are numbered 0 to 6 from c to b throughout, and diatonic positions count steps from
 * middle C and may be negative.
 */
#include "HostPitch.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane::host {
namespace {

// In the table below the low byte of a code is a signed count of sharps, and lower-case (minor)
// names add 0x100. F has one flat, so it is 0x0FF; d, also with one flat, is 0x1FF.
struct KeyCase {
    const char* name;
    std::int16_t code;
    int tonic; // 0 = c ... 6 = b
};

// Every key the host knows, with the code Finale gives it and its tonic.
constexpr KeyCase keyCases[] = {
    {"C", 0x000, 0},   {"G", 0x001, 4},   {"D", 0x002, 1},   {"A", 0x003, 5},   {"E", 0x004, 2},
    {"B", 0x005, 6},   {"F#", 0x006, 3},  {"C#", 0x007, 0},  {"G#", 0x008, 4},  {"D#", 0x009, 1},
    {"A#", 0x00A, 5},  {"E#", 0x00B, 2},  {"B#", 0x00C, 6},  {"F", 0x0FF, 3},   {"B&", 0x0FE, 6},
    {"E&", 0x0FD, 2},  {"A&", 0x0FC, 5},  {"D&", 0x0FB, 1},  {"G&", 0x0FA, 4},  {"C&", 0x0F9, 0},
    {"F&", 0x0F8, 3},  {"B&&", 0x0F7, 6}, {"E&&", 0x0F6, 2}, {"A&&", 0x0F5, 5}, {"D&&", 0x0F4, 1},
    {"a", 0x100, 5},   {"e", 0x101, 2},   {"b", 0x102, 6},   {"f#", 0x103, 3},  {"c#", 0x104, 0},
    {"g#", 0x105, 4},  {"d#", 0x106, 1},  {"a#", 0x107, 5},  {"e#", 0x108, 2},  {"b#", 0x109, 6},
    {"f##", 0x10A, 3}, {"c##", 0x10B, 0}, {"g##", 0x10C, 4}, {"d", 0x1FF, 1},   {"g", 0x1FE, 4},
    {"c", 0x1FD, 0},   {"f", 0x1FC, 3},   {"b&", 0x1FB, 6},  {"e&", 0x1FA, 2},  {"a&", 0x1F9, 5},
    {"d&", 0x1F8, 1},  {"g&", 0x1F7, 4},  {"c&", 0x1F6, 0},  {"f&", 0x1F5, 3},  {"b&&", 0x1F4, 6},
};

TEST(HostPitch, KeyNamesGiveFinaleKeyCodesAndTonics) {
    for (const KeyCase& key : keyCases) {
        // Comparing optionals lets an unknown name fail the check instead of being dereferenced.
        EXPECT_EQ(keyCodeOfName(key.name), std::optional<std::int16_t>(key.code)) << key.name;
        EXPECT_EQ(tonicStep(key.code), key.tonic) << key.name;
    }
}

TEST(HostPitch, NamesOfNoKeyHaveNoCode) {
    // Near misses: flats are written '&', so "Cb" is no key, and G&& or f### lie one fifth beyond
    // the ends of the table. Case matters too, since a&& is refused while A&& is a key.
    for (const char* name :
         {"", "H", "h", "Cb", "C#&", "c&#", "E###", "G&&", "B###", "a&&", "f###", "C ", "#"}) {
        EXPECT_EQ(keyCodeOfName(name), std::nullopt) << '"' << name << '"';
    }
}

struct SignatureCase {
    const char* key;
    const char* alterations; // steps c to b: '#' sharp, '&' flat, '2' double sharp, '=' double flat, '.' none
};

int alterationOf(char mark) {
    switch (mark) {
    case '#':
        return 1;
    case '&':
        return -1;
    case '2':
        return 2;
    case '=':
        return -2;
    default:
        return 0;
    }
}

TEST(HostPitch, KeySignaturesAlterTheirSteps) {
    const SignatureCase cases[] = {
        {"C", "......."},   {"G", "...#..."},   {"E", "##.##.."},  {"C#", "#######"},
        {"D#", "2##2###"},  {"F", "......&"},   {"D&", ".&&.&&&"}, {"D&&", "&==&==="},
        {"g##", "22#222#"}, {"b&&", "&==&==="}, {"a", "......."},  {"c", "..&..&&"},
    };
    for (const SignatureCase& signature : cases) {
        // Dereferenced unchecked, so a key added to the cases must be one that keyCodeOfName
        // knows.
        const std::int16_t code = *keyCodeOfName(signature.key);
        const std::string marks = signature.alterations;
        for (int step = 0; step < 7; ++step) {
            // The alterations of a row add up to the signed count in the code: g## has
            // 2+2+1+2+2+2+1 = 12 sharps, and its code is 0x10C.
            EXPECT_EQ(signatureAlteration(code, step), alterationOf(marks[static_cast<std::size_t>(step)]))
                << signature.key << " step " << step;
        }
    }
}

TEST(HostPitch, KeyNumbersCountFromMiddleC) {
    // Negative positions must round down to the octave: -30 is five octaves down plus step 5, so
    // 60 - 60 + 9 = 9.
    struct {
        int diatonic, alteration, number;
    } const cases[] = {{0, 0, 60},   {0, 1, 61},   {-1, 0, 59}, {5, 0, 69},  {7, 0, 72},
                       {-14, 0, 36}, {-7, -1, 47}, {3, 1, 66},  {-30, 0, 9}, {-23, 0, 21}};
    for (const auto& pitch : cases) {
        EXPECT_EQ(keyNumber(pitch.diatonic, pitch.alteration), pitch.number) << pitch.diatonic;
    }
    // The % operator of C++ would give -1 here, so the step has to be wrapped into 0 to 6.
    EXPECT_EQ(stepOf(-1), 6);
    EXPECT_EQ(stepOf(-7), 0);
    EXPECT_EQ(stepOf(13), 6);
}

} // namespace
} // namespace kelvane::host
