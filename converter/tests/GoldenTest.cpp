#include "EditionFreeTokens.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

// A MuseData fixture converted with its options; the expected GUIDO text and log lie beside it as
// <name>.gmn and <name>.log. In the log, @INPUT@ and @OUTPUT@ stand for the paths of the run.
struct GoldenCase {
    const char* name;
    const char* input;
    // Placed before the output and input arguments on each run.
    std::vector<std::string> options;
    int result;
};

const GoldenCase goldenCases[] = {
    {"document-example", "document-example.msd", {}, 0},
    {"voices-and-chords", "voices-and-chords.msd", {}, 0},
    {"voices-and-chords-options", "voices-and-chords.msd", {"bm", "pt-", "pm-", "s-"}, 0},
    {"two-staves", "two-staves.msd", {"ba"}, 0},
    {"corelli-sample", "../../samples/corelli-op1n01-01-p01.msd", {}, 0},
    // The writer stops at the first note: the file holds what was written before it.
    {"divisions-missing", "divisions-missing.msd", {}, -1},
    // Reading stops: no GUIDO file is written.
    {"parse-error", "parse-error.msd", {}, -1},
    // One fixture per kind of the edition's marks, converted as defined and with the marks (".e").
    {"edition/bar-lines", "edition/bar-lines.msd", {}, 0},
    {"edition/bar-lines.e", "edition/bar-lines.msd", {"e+"}, 0},
    {"edition/dynamics", "edition/dynamics.msd", {}, 0},
    {"edition/dynamics.e", "edition/dynamics.msd", {"e+"}, 0},
    {"edition/words", "edition/words.msd", {}, 0},
    {"edition/words.e", "edition/words.msd", {"e+"}, 0},
    {"edition/ornaments", "edition/ornaments.msd", {}, 0},
    {"edition/ornaments.e", "edition/ornaments.msd", {"e+"}, 0},
    {"edition/figures", "edition/figures.msd", {}, 0},
    {"edition/figures.e", "edition/figures.msd", {"e+"}, 0},
    {"edition/chords", "edition/chords.msd", {}, 0},
    {"edition/chords.e", "edition/chords.msd", {"e+"}, 0},
};

// The fixtures of the edition's marks: golden/edition/NAME.gmn without them, NAME.e.gmn with them.
const char* const editionFixtures[] = {"bar-lines", "dynamics", "words", "ornaments", "figures", "chords"};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of GoldenCase; reports then show the name.
void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << c.name;
}

class GoldenTest : public VostrelTest, public ::testing::WithParamInterface<GoldenCase> {};

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST_P(GoldenTest, ConvertsToTheExpectedTextAndLog) {
    const GoldenCase& c = GetParam();
    const std::string golden = VOSTREL_TEST_GOLDEN_DIR;
    const std::string input = golden + "/" + c.input;
    TemporaryFolder dir;
    const std::string output = dir.file("out.gmn");
    std::vector<std::string> arguments = c.options;
    arguments.push_back("o" + output);
    arguments.push_back(input);
    EXPECT_EQ(runVostrun(arguments, dir.file("run.log")), c.result);

    const std::string expectedLog = replaceAll(
        replaceAll(readFile(golden + "/" + c.name + ".log"), "@INPUT@", input), "@OUTPUT@", output);
    const std::string actualLog = readFile(dir.file("run.log"));
    EXPECT_EQ(actualLog, expectedLog) << "log differs:\n" << lineDiff(expectedLog, actualLog);

    const std::string expectedGmnPath = golden + "/" + c.name + ".gmn";
    if (std::filesystem::exists(expectedGmnPath)) {
        const std::string expected = readFile(expectedGmnPath);
        const std::string actual = readFile(output);
        EXPECT_EQ(actual, expected) << "GUIDO text differs:\n" << lineDiff(expected, actual);
    } else {
        EXPECT_FALSE(std::filesystem::exists(output)) << "no GUIDO file is written";
    }
}

TEST_P(GoldenTest, ConvertingTwiceGivesTheSameBytes) {
    const GoldenCase& c = GetParam();
    TemporaryFolder dir;
    const std::string input = std::string(VOSTREL_TEST_GOLDEN_DIR) + "/" + c.input;
    std::vector<std::string> first = c.options;
    first.insert(first.end(), {"o" + dir.file("first.gmn"), input});
    std::vector<std::string> second = c.options;
    second.insert(second.end(), {"o" + dir.file("second.gmn"), input});
    EXPECT_EQ(runVostrun(first, dir.file("first.log")), c.result);
    EXPECT_EQ(runVostrun(second, dir.file("second.log")), c.result);
    const bool written =
        std::filesystem::exists(std::string(VOSTREL_TEST_GOLDEN_DIR) + "/" + c.name + ".gmn");
    ASSERT_EQ(std::filesystem::exists(dir.file("first.gmn")), written);
    ASSERT_EQ(std::filesystem::exists(dir.file("second.gmn")), written);
    if (written) {
        const std::string text = readFile(dir.file("first.gmn"));
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(readFile(dir.file("second.gmn")), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenTest, ::testing::ValuesIn(goldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                             return replaceAll(replaceAll(replaceAll(param.param.name, "-", "_"), "/", "_"),
                                               ".", "_");
                         });

TEST(EditionGoldenTest, TheMarksAddTagsAndLeaveTheNotesAsTheyAre) {
    for (const char* name : editionFixtures) {
        const std::string base = std::string(VOSTREL_TEST_GOLDEN_DIR) + "/edition/" + name;
        const std::string plain = readFile(base + ".gmn");
        const std::string marked = readFile(base + ".e.gmn");
        EXPECT_NE(marked, plain) << name << " has marks to add";
        EXPECT_EQ(editionFreeTokens(marked), editionFreeTokens(plain)) << name;
    }
}

TEST(EditionFreeTokensTest, LeavesOutTheEditionsTagsAndKeepsEverythingElse) {
    struct Case {
        const char* gmn;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"[ \\staff<1> \\staff<1,dy=16hs> \\stacc( c1*1/4 ) ]", {"[", "\\staff<1>", "c1*1/4", "]"}},
        {"\\text<\"7 6\",dy=-11hs>( \\text<\"#\",dy=-15hs>( \\dispDur<1,8,0>( c*2/24 ) ) )",
         {"\\dispDur<1,8,0>(", "c*2/24", ")"}},
        {"\\intens<\"p\",autopos=\"on\"> \\crescBegin \\grace( g ) c \\crescEnd \\breathMark",
         {"\\grace(", "g", ")", "c"}},
        {"d \\voltaEnd \\repeatEnd \\voltaBegin<\"2.\",format=\"|-\">\ne", {"d", "|", "e"}},
        {"d \\repeatEnd \\repeatBegin e \\doubleBar f \\endBar", {"d", "|", "e", "|", "f", "|"}},
        {"\\fermata( { \\tieBegin:3 g ,b } ) \\splitChord <\"label1\">( { c } )",
         {"{", "\\tieBegin:3", "g", ",", "b", "}", "\\splitChord <\"label1\">(", "{", "c", "}", ")"}},
        {"%% subtrack 1\n\\text<\"a (b)\">( c ) |", {"c", "|"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editionFreeTokens(c.gmn), c.tokens) << c.gmn;
}

} // namespace
} // namespace vostrel
