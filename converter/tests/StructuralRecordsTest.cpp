#include "BackRecord.h"
#include "EndRecord.h"
#include "MeasureRecord.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

using StructuralRecordsTest = VostrelTest;

TEST_F(StructuralRecordsTest, BackAndIrestLines) {
    struct Case {
        std::string line;
        int result;
        bool irest;
        int signedSkip;
        int pass;
        const char* log;
    };
    // The skip stands in columns 6 to 8 and the pass in column 17. A bad pass only warns and stays
    // -1, but a missing skip, or a stray 1 in column 12, fails the line. The sign of the skip
    // gives the direction: back 12 is -12, irest 12 is 12.
    const Case cases[] = {
        {"back  12", 0, false, -12, -1, ""},
        {"irest 12", 0, true, 12, -1, ""},
        {museLine({{1, "back  12"}, {17, "3"}}), 0, false, -12, 3, ""},
        {museLine({{1, "back  12"}, {17, "x"}}), 0, false, -12, -1,
         "WARNING near line 7 column 17:while parsing pass number\n"},
        {"back", -1, false, 0, -1, "ERROR near line 7 column 6:while parsing duration\n"},
        {"back  12   1", -1, false, -12, -1, "ERROR near line 7:parse error\n"},
        // Neither keyword: the first column decides the direction.
        {"bakc   4", 0, false, -4, -1, "WARNING near line 7:unknown record type\n"},
        {"ires   4", 0, true, 4, -1, "WARNING near line 7:unknown record type\n"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLine<BackRecord>(c.line);
        EXPECT_EQ(parsed.result, c.result) << c.line;
        EXPECT_EQ(parsed.log, c.log) << c.line;
        // For a line that failed, only result and log are compared; the other values in its row
        // are not checked.
        if (c.result == 0) {
            EXPECT_EQ(parsed.record->irest(), c.irest) << c.line;
            EXPECT_EQ(parsed.record->signedSkip(), c.signedSkip) << c.line;
            EXPECT_EQ(parsed.record->pass(), c.pass) << c.line;
        }
    }
}

TEST_F(StructuralRecordsTest, EndLines) {
    struct Case {
        const char* line;
        bool fine;
        const char* log;
    };
    // Only /FINE sets fine. An unknown word after the slash still gives an end record, with a
    // warning.
    const Case cases[] = {{"/FINE", true, ""},
                          {"/END", false, ""},
                          {"/", false, "WARNING near line 7:unknown record type\n"},
                          {"/eof", false, "WARNING near line 7:unknown record type\n"}};
    for (const Case& c : cases) {
        const auto parsed = parseLine<EndRecord>(c.line);
        EXPECT_EQ(parsed.result, 0) << c.line;
        EXPECT_EQ(parsed.record->fine(), c.fine) << c.line;
        EXPECT_EQ(parsed.log, c.log) << c.line;
    }
}

TEST_F(StructuralRecordsTest, MeasureLines) {
    struct Case {
        std::string line;
        int barStyle;
        int barNumber;
        const char* log;
    };
    // The word decides the style, and an unknown one gives 0 but still has its number read. The
    // number must begin in column 9: in "measure   12" it begins in column 11, so a warning
    // follows and the number stays -1.
    const Case cases[] = {
        {"measure 12", 1, 12, ""},
        {"mdotted", 2, -1, ""},
        {"mdouble 3", 3, 3, ""},
        {"mheavy1", 4, -1, ""},
        {"mheavy2", 5, -1, ""},
        {"mheavy3 7", 6, 7, ""},
        {"mheavy4", 7, -1, ""},
        {"mfoo    2", 0, 2, "WARNING near line 7:unknown record type\n"},
        {"measure   12", 1, -1, "WARNING near line 7 column 9:while parsing bar number\n"},
        {museLine({{1, "measure 4"}, {15, "2"}}), 1, 4, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLine<MeasureRecord>(c.line);
        EXPECT_EQ(parsed.result, 0) << c.line;
        EXPECT_EQ(parsed.record->barStyle(), c.barStyle) << c.line;
        EXPECT_EQ(parsed.record->barNumber(), c.barNumber) << c.line;
        EXPECT_EQ(parsed.log, c.log) << c.line;
    }
}

TEST_F(StructuralRecordsTest, Descriptions) {
    auto back = parseLine<BackRecord>(museLine({{1, "irest  8"}, {15, "1"}}));
    // The time is -1 until it is set, as the next descriptions show. The skip is described without
    // its sign, since the record's name tells the direction.
    back.record->setTime(4);
    EXPECT_EQ(describeText(*back.record), "at time 4 irest-record, skip 8, level -1, track 1");
    EXPECT_EQ(describeText(*parseLine<BackRecord>("back   8").record),
              "at time -1 back-record, skip 8, level -1, track -1");
    EXPECT_EQ(describeText(*parseLine<EndRecord>("/FINE").record), "at time -1 /FINE-record");
    EXPECT_EQ(describeText(*parseLine<EndRecord>("/END").record), "at time -1 /END-record");
    EXPECT_EQ(describeText(*parseLine<MeasureRecord>("measure 3").record),
              "at time -1 m..-record, bar number 3, level -1, track -1");
    // Held by a RecordPtr, because a record still alive when the fixture is destroyed fails the
    // test.
    RecordPtr plain(new PlainRecord);
    EXPECT_EQ(describeText(*plain), "at time -1 an unknown record");
}

} // namespace
} // namespace vostrel
