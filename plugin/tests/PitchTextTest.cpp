/*
 * Pins the text written for keys and pitches by comparing whole strings captured through
 * writtenText. Key codes come first, then tonicStep, which gives the letter of a key's tonic. The
 * pitch cases rest on the same count: tonic plus tcd decides letter and octave, and the distance
 * to keyNumber decides the accidentals. The last tests stretch the accidentals to the size of the
 * text buffer.
 */
#include "PitchText.h"

#include "CaseName.h"
#include "WrittenText.h"
#include "kelvane/FinaleHostApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace kelvane {
namespace {

using test::writtenText;

struct KeyCase {
    std::int32_t code;
    const char* name; // empty: no key
};

TEST(WriteKey, EveryNamedCodeAndItsNeighbours) {
    // The low byte, read as signed, counts fifths from C, or from a when 0x100 is set: 0x0FF is -1
    // and gives F, 0x1FF gives d. Names run from -12 to 12, so 0x00D and 0x0F3 are the first codes
    // without one. Codes with higher bits, such as 0x200 and -1, have none either.
    const KeyCase cases[] = {
        {0x000, "C"},   {0x001, "G"},   {0x002, "D"},  {0x003, "A"},   {0x004, "E"},   {0x005, "B"},
        {0x006, "F#"},  {0x007, "C#"},  {0x008, "G#"}, {0x009, "D#"},  {0x00A, "A#"},  {0x00B, "E#"},
        {0x00C, "B#"},  {0x0FF, "F"},   {0x0FE, "B&"}, {0x0FD, "E&"},  {0x0FC, "A&"},  {0x0FB, "D&"},
        {0x0FA, "G&"},  {0x0F9, "C&"},  {0x0F8, "F&"}, {0x0F7, "B&&"}, {0x0F6, "E&&"}, {0x0F5, "A&&"},
        {0x0F4, "D&&"}, {0x100, "a"},   {0x101, "e"},  {0x102, "b"},   {0x103, "f#"},  {0x104, "c#"},
        {0x105, "g#"},  {0x106, "d#"},  {0x107, "a#"}, {0x108, "e#"},  {0x109, "b#"},  {0x10A, "f##"},
        {0x10B, "c##"}, {0x10C, "g##"}, {0x1FF, "d"},  {0x1FE, "g"},   {0x1FD, "c"},   {0x1FC, "f"},
        {0x1FB, "b&"},  {0x1FA, "e&"},  {0x1F9, "a&"}, {0x1F8, "d&"},  {0x1F7, "g&"},  {0x1F6, "c&"},
        {0x1F5, "f&"},  {0x1F4, "b&&"}, {0x00D, ""},   {0x0F3, ""},    {0x10D, ""},    {0x1F3, ""},
        {0x200, ""},    {-1, ""},       {0x2FF, ""},   {-0x100, ""},   {0x080, ""},    {0x17F, ""},
    };
    for (const KeyCase& c : cases) {
        // A code without a name must write nothing at all, not an empty tag.
        const std::string expected = *c.name != '\0' ? std::string("\\key<\"") + c.name + "\"> " : "";
        EXPECT_EQ(writtenText([&](TextOutput& output) { writeKey(output, c.code); }), expected)
            << "code 0x" << std::hex << c.code;
    }
}

TEST(TonicStep, CountsFromTheLetterC) {
    // Accidentals do not count: C# (0x007) is step 0 like C. Codes without a key also give 0.
    const struct {
        std::int32_t code;
        int step;
    } cases[] = {
        {0x000, 0}, {0x001, 4}, {0x0FF, 3}, {0x0FE, 6}, {0x007, 0}, {0x100, 5},
        {0x101, 2}, {0x1FF, 1}, {0x1F4, 6}, {0x200, 0}, {-1, 0},    {0x2FE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tonicStep(c.code), c.step) << "code 0x" << std::hex << c.code;
    }
}

// In GMajorLeadingNote the tonic g is step 4 and tcd adds 6; step 10 is f in the octave above c1.
// A plain f2 has key number 77, so 78 needs one sharp.
struct PitchCase {
    const char* name;
    std::int32_t tcd;
    std::int32_t keyCode;
    std::int32_t keyNumber;
    std::uint32_t ef;
    const char* expected;
};

// gtest finds this overload through the namespace of PitchCase and prints the name instead of raw
// bytes.
void PrintTo(const PitchCase& c, std::ostream* out) {
    *out << c.name;
}

class WritePitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(WritePitch, SpellsEveryAccidental) {
    const PitchCase& c = GetParam();
    EXPECT_EQ(
        writtenText([&](TextOutput& output) { writePitch(output, c.tcd, c.keyCode, c.keyNumber, c.ef); }),
        c.expected);
}

constexpr std::uint32_t noteBit = FINALE_EF_NOTE;

// Octaves round downwards: tcd -2101 is 301 octaves down and 6 steps up, hence b in octave 1 - 301
// = -300.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritePitch,
    ::testing::Values(PitchCase{"MiddleC", 0, 0x000, 60, noteBit, "c1"},
                      PitchCase{"Sharp", 0, 0x000, 61, noteBit, "c#1"},
                      PitchCase{"Flat", 0, 0x000, 59, noteBit, "c&1"},
                      PitchCase{"DoubleSharp", 0, 0x000, 62, noteBit, "c##1"},
                      PitchCase{"GMajorLeadingNote", 6, 0x001, 78, noteBit, "f#2"},
                      PitchCase{"FMajorFourth", 3, 0x0FF, 70, noteBit, "b&1"},
                      PitchCase{"AMinorTonic", 0, 0x100, 69, noteBit, "a1"},
                      PitchCase{"AMinorOctaveDown", -7, 0x100, 57, noteBit, "a0"},
                      PitchCase{"NegativeOctave", -14, 0x000, 36, noteBit, "c-1"},
                      PitchCase{"RestIgnoresEverythingElse", 5, 0x1FF, 99, 0x3FFFFFFF, "_"},
                      PitchCase{"UnnamedKeyCountsFromC", 0, 0x200, 60, noteBit, "c1"},
                      PitchCase{"OtherFlagsDoNotMatter", 2, 0x000, 64, 0xFFFFFFFF, "e1"},
                      PitchCase{"LowestStepOfTheFormula", -2100, 0x000, 60 - 12 * 300, noteBit, "c-299"},
                      PitchCase{"BelowTheFormulaKeepsOctavesConsistent", -2101, 0x000, 71 - 12 * 301, noteBit,
                                "b-300"},
                      PitchCase{"FarBelow", -2200, 0x000, 69 - 12 * 315, noteBit, "a-314"}),
    test::CaseName());

TEST(WritePitchLimits, AccidentalRunFillsTheBufferExactly) {
    const std::string text =
        writtenText([](TextOutput& output) { writePitch(output, 0, 0x000, 60 + 1021, noteBit); });
    ASSERT_EQ(text.size(), textBufferSize - 1);
    EXPECT_EQ(text, "c" + std::string(1021, '#') + "1");
}

TEST(WritePitchLimits, LongerRunIsCutButKeepsLetterAndOctave) {
    // Only the accidentals are cut: c, 1018 sharps and the four characters of -299 make 1023, just
    // as c, 1021 signs and 1 do.
    const struct {
        std::int32_t tcd;
        std::int32_t keyNumber;
        std::string expected;
    } cases[] = {
        {0, 60 + 1022, "c" + std::string(1021, '#') + "1"},
        {0, 32767, "c" + std::string(1021, '#') + "1"},
        {0, -32768, "c" + std::string(1021, '&') + "1"},
        {-2100, 32767, "c" + std::string(1018, '#') + "-299"},
    };
    for (const auto& c : cases) {
        const std::string text =
            writtenText([&](TextOutput& output) { writePitch(output, c.tcd, 0x000, c.keyNumber, noteBit); });
        EXPECT_EQ(text, c.expected) << "key number " << c.keyNumber;
        EXPECT_EQ(text.size(), textBufferSize - 1);
    }
}

} // namespace
} // namespace kelvane
