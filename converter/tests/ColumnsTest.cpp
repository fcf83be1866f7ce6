#include "Columns.h"
#include "MeasureRecord.h"
#include "NoteRecord.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

using ColumnsTest = VostrelTest;

// strchr would find the terminating zero as part of the set; isOneOf must not, even for an empty
// set.
TEST_F(ColumnsTest, IsOneOfNeverMatchesTheTerminatingZero) {
    EXPECT_TRUE(isOneOf('=', " [=]"));
    EXPECT_TRUE(isOneOf(' ', " [=]"));
    EXPECT_FALSE(isOneOf('x', " [=]"));
    EXPECT_FALSE(isOneOf('\0', " [=]"));
    EXPECT_FALSE(isOneOf('\0', ""));
}

TEST_F(ColumnsTest, IndexInGivesThePlaceInTheSet) {
    EXPECT_EQ(indexIn('(', "([{z"), 0);
    EXPECT_EQ(indexIn('z', "([{z"), 3);
    EXPECT_EQ(indexIn(')', "([{z"), -1);
    EXPECT_EQ(indexIn('\0', "([{z"), -1);
}

// With a count of 0 nothing is looked at, so the answer is true whatever the text.
TEST_F(ColumnsTest, IsBlankLooksAtTheFirstCountCharactersOnly) {
    EXPECT_TRUE(isBlank("   x", 3));
    EXPECT_FALSE(isBlank("   x", 4));
    EXPECT_TRUE(isBlank("x", 0));
}

TEST_F(ColumnsTest, ParseNumber3ReadsRightAlignedNumbers) {
    struct Case {
        const char* field;
        int result;
        int value;
    };
    const Case cases[] = {
        {"  7", 0, 7},   {" 12", 0, 12},  {"012", 0, 12},  {"999", 0, 999}, {"   ", -1, -5},
        {"7  ", -1, -5}, {"12 ", -1, -5}, {" 1x", -1, -5}, {"1 2", -1, -5}, {"-12", -1, -5},
    };
    for (const Case& c : cases) {
        // The start value -5 shows that a failed parse leaves the variable untouched.
        int value = -5;
        EXPECT_EQ(parseNumber3(c.field, value), c.result) << "field '" << c.field << "'";
        EXPECT_EQ(value, c.value) << "field '" << c.field << "'";
    }
}

TEST_F(ColumnsTest, ParseBarNumberReadsLeftAlignedNumbersAndKeepsWhatWasReadOnFailure) {
    struct Case {
        const char* field;
        int result;
        int value;
    };
    // Four blanks are valid and give -1, for no number. On failure the digits read so far stay:
    // "12 3" fails at the 3 and leaves 12, while a leading blank leaves -1.
    const Case cases[] = {
        {"12  ", 0, 12},  {"1234", 0, 1234}, {"    ", 0, -1}, {"7   ", 0, 7},   {" 12 ", -1, -1},
        {"12 3", -1, 12}, {"x   ", -1, 0},   {"1x  ", -1, 1}, {"  12", -1, -1},
    };
    for (const Case& c : cases) {
        int value = -5;
        EXPECT_EQ(parseBarNumber(c.field, value), c.result) << "field '" << c.field << "'";
        EXPECT_EQ(value, c.value) << "field '" << c.field << "'";
    }
}

// Columns 13-15 of a note line: footnote, level and track.
TEST_F(ColumnsTest, CommonColumnsGiveLevelAndTrackWithTheirMessages) {
    struct Case {
        const char* columns13To15;
        int level;
        int track;
        const char* log;
    };
    // An unreadable level gets the same warning as a valid one and stays -1; an unreadable track
    // is logged as an error.
    const Case cases[] = {
        {"   ", -1, -1, ""},
        {"  3", -1, 3, ""},
        {" 2 ", 2, -1, "WARNING near line 7 column 14:level feature not supported!\n"},
        {" x ", -1, -1, "WARNING near line 7 column 14:level feature not supported!\n"},
        {"*  ", -1, -1, "WARNING near line 7 column 13:footnote feature not supported!\n"},
        {"  x", -1, -1, "ERROR near line 7 column 15:while parsing track number\n"},
    };
    for (const Case& c : cases) {
        // The text starts at column 13, so "  3" puts the 3 in column 15, the track.
        const auto parsed =
            parseLine<NoteRecord>(museLine({{1, "C4"}, {6, "  4"}, {13, c.columns13To15}, {17, "q"}}));
        SCOPED_TRACE(c.columns13To15);
        EXPECT_EQ(parsed.result, 0) << "a bad track column does not stop the note";
        EXPECT_EQ(parsed.record->level(), c.level);
        EXPECT_EQ(parsed.record->track(), c.track);
        EXPECT_EQ(parsed.log, c.log);
    }
}

} // namespace
} // namespace vostrel
