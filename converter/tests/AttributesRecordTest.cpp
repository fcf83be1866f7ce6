#include "AttributesRecord.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

using AttributesRecordTest = VostrelTest;

struct Values {
    int key = noKey;
    int divisions = -1;
    int meterNumerator = -1;
    int meterDenominator = -1;
    int clef1 = -1;
    int clef2 = -1;
    int staves = 1;
    int instruments = -1;
    int xValue = -1;
};

Values valuesOf(const AttributesRecord& record) {
    // Filled by position: the order must match the members of Values. All are int, so a swapped
    // pair would still compile.
    return {record.key(),   record.divisions(), record.meterNumerator(), record.meterDenominator(),
            record.clef1(), record.clef2(),     record.staves(),         record.instruments(),
            record.xValue()};
}

bool operator==(const Values& a, const Values& b) {
    return a.key == b.key && a.divisions == b.divisions && a.meterNumerator == b.meterNumerator &&
           a.meterDenominator == b.meterDenominator && a.clef1 == b.clef1 && a.clef2 == b.clef2 &&
           a.staves == b.staves && a.instruments == b.instruments && a.xValue == b.xValue;
}

// Lets a failed EXPECT_EQ print the values under the letters used in the line.
std::ostream& operator<<(std::ostream& out, const Values& v) {
    return out << "K " << v.key << " Q " << v.divisions << " T " << v.meterNumerator << "/"
               << v.meterDenominator << " C1 " << v.clef1 << " C2 " << v.clef2 << " S " << v.staves << " I "
               << v.instruments << " X " << v.xValue;
}

Values with(std::function<void(Values&)> change) {
    Values values;
    change(values);
    return values;
}

TEST_F(AttributesRecordTest, WordsSetTheirMembers) {
    struct Case {
        const char* line;
        Values values;
    };
    // Numbers are read as in C: 0x10 is 16, 010 is octal 8, and 08 stops before the 8 and gives 0.
    // Reading also stops at other text, so 4abc gives 4, and a number too large for int ends at
    // 2147483647. When a word is repeated, the last one counts.
    const Case cases[] = {
        {"$  K:0 Q:4 T:3/4 C:4", with([](Values& v) {
             v.key = 0;
             v.divisions = 4;
             v.meterNumerator = 3;
             v.meterDenominator = 4;
             // A plain C sets the same member as C1.
             v.clef1 = 4;
         })},
        {"$  K:-3", with([](Values& v) { v.key = -3; })},
        {"$  Q:0x10", with([](Values& v) { v.divisions = 16; })},
        {"$  Q:010", with([](Values& v) { v.divisions = 8; })},
        {"$  Q:08", with([](Values& v) { v.divisions = 0; })},
        {"$  Q:0X1f", with([](Values& v) { v.divisions = 31; })},
        {"$  K:-0x2", with([](Values& v) { v.key = -2; })},
        {"$  T:010/0x4", with([](Values& v) {
             // Both halves of a meter take the prefixes: 010 is 8 and 0x4 is 4.
             v.meterNumerator = 8;
             v.meterDenominator = 4;
         })},
        {"$  C:4abc", with([](Values& v) { v.clef1 = 4; })},
        {"$  K: 2", with([](Values& v) { v.key = 2; })},
        {"$  K:+2", with([](Values& v) { v.key = 2; })},
        {"$  C2:4", with([](Values& v) { v.clef2 = 4; })},
        {"$  C1:13 C2:22 S:2 I:3 X:7", with([](Values& v) {
             v.clef1 = 13;
             v.clef2 = 22;
             v.staves = 2;
             v.instruments = 3;
             v.xValue = 7;
         })},
        {"$  T:6/ 8", with([](Values& v) {
             // A space after the slash is accepted; one before it is malformed, as the next test
             // shows.
             v.meterNumerator = 6;
             v.meterDenominator = 8;
         })},
        {"$  K:1 K:2", with([](Values& v) { v.key = 2; })},
        {"$  D5:text Allegro 12 Q:2", with([](Values& v) { v.divisions = 2; })},
        {"$       Q:3  K:1", with([](Values& v) {
             v.divisions = 3;
             v.key = 1;
         })},
        {"$  Q:9999999999", with([](Values& v) { v.divisions = 2147483647; })},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLine<AttributesRecord>(c.line);
        // The line goes with every check, since the loop alone would not tell which case failed.
        EXPECT_EQ(parsed.result, 0) << c.line;
        EXPECT_EQ(parsed.log, "") << c.line;
        EXPECT_EQ(valuesOf(*parsed.record), c.values) << c.line;
        EXPECT_EQ(parsed.record->track(), -1);
        EXPECT_EQ(parsed.record->level(), -1);
    }
}

TEST_F(AttributesRecordTest, MalformedWordsStopReadingAtTheirFirstLetter) {
    struct Case {
        const char* line;
        int column;
    };
    // Columns count from 1 and name the first letter of the bad word, not the place where its
    // reading failed. In "$  Q:4 Strings" the Q is in column 4 and the S in column 8. A directive
    // later in the line does not excuse a bad word in front of it.
    const Case cases[] = {
        {"$  T:3", 4},
        {"$  T:c", 4},
        {"$  T:3 /4", 4},
        {"$  C3:4", 4},
        {"$  Cx", 4},
        {"$  Q4", 4},
        {"$  K:x", 4},
        {"$  Q:4 Strings", 8},
        {"$  D1x", 4},
        {"$  Q:4 X", 8},
        {"$  Tempo I D:Allegro", 4},
        {"$  Q:4 Strings D2:Allegro", 8},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLine<AttributesRecord>(c.line);
        EXPECT_EQ(parsed.result, -1) << c.line;
        // Compared letter by letter, so the spelling must stay that of the logged text.
        EXPECT_EQ(parsed.log,
                  "ERROR near line 7 column " + std::to_string(c.column) + ":while parsing attibute\n")
            << c.line;
    }
}

TEST_F(AttributesRecordTest, AKeyWordAtTheEndOfTheLineHasNoNumber) {
    // The K lands in column 79 and the colon in column 80, the last of the line, which leaves no
    // column for a number.
    const auto parsed = parseLine<AttributesRecord>(std::string(78, ' ').replace(0, 1, "$") + "K:");
    EXPECT_EQ(parsed.result, -1);
    EXPECT_EQ(parsed.log, "ERROR near line 7 column 79:while parsing attibute\n");
}

TEST_F(AttributesRecordTest, DirectivesTakeTheRestOfTheLineAndAreScannedToo) {
    const auto parsed = parseLine<AttributesRecord>("$  D:Allegro K:2");
    EXPECT_EQ(parsed.result, 0);
    // The line is padded with spaces to 80 columns. The text starts in column 6 and has 11
    // letters, so it ends in column 16 and 64 spaces follow.
    EXPECT_EQ(parsed.record->directive1(), "Allegro K:2" + std::string(64, ' '));
    EXPECT_EQ(parsed.record->key(), 2);
    const auto second = parseLine<AttributesRecord>("$  D1:one D2:two");
    // The first directive's text runs on through the second directive, which is still found by the
    // scan and sets its own member.
    EXPECT_EQ(second.record->directive1(), "one D2:two" + std::string(64, ' '));
    EXPECT_EQ(second.record->directive2(), "two" + std::string(64, ' '));
}

TEST_F(AttributesRecordTest, MalformedWordsInADirectivesTextArePassedOver) {
    struct Case {
        const char* line;
        Values values;
    };
    // Once a directive has begun, words that would otherwise end the reading with an error are
    // skipped, while well-formed ones still set their members.
    const Case cases[] = {
        {"$  D:Allegro con Spirito", {}},
        {"$  D:Tempo I", {}},
        {"$  D1:Allegro Con brio Q:4", with([](Values& v) { v.divisions = 4; })},
        {"$  D2:Xylophone K:-2 T:3 T:3/8", with([](Values& v) {
             // T:3 lacks its denominator and is passed over; the T:3/8 after it supplies the
             // meter.
             v.key = -2;
             v.meterNumerator = 3;
             v.meterDenominator = 8;
         })},
        {"$  K:1 D:Cx D1x C3:4 Kyrie", with([](Values& v) { v.key = 1; })},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLine<AttributesRecord>(c.line);
        EXPECT_EQ(parsed.result, 0) << c.line;
        EXPECT_EQ(parsed.log, "") << c.line;
        EXPECT_EQ(valuesOf(*parsed.record), c.values) << c.line;
    }
}

TEST_F(AttributesRecordTest, WordsAreLookedForFromColumnFourOn) {
    // The Q sits in column 3, the footnote column, so it brings a warning and is not read as a
    // word.
    const auto parsed = parseLine<AttributesRecord>("$ Q:9");
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.log, "WARNING near line 7 column 3:footnote feature not supported!\n");
    EXPECT_EQ(parsed.record->divisions(), -1);
}

TEST_F(AttributesRecordTest, ColumnsTwoAndThreeAreWarnings) {
    const auto parsed = parseLine<AttributesRecord>("$1* Q:4");
    EXPECT_EQ(parsed.result, 0);
    EXPECT_EQ(parsed.log, "WARNING near line 7 column 2:level feature not supported!\n"
                          "WARNING near line 7 column 3:footnote feature not supported!\n");
    // The warnings do not stop the reading: the Q in column 5 still counts.
    EXPECT_EQ(parsed.record->divisions(), 4);
}

} // namespace
} // namespace vostrel
