/*
 * Converts each fixture of the table with its options and compares the result code, the log and
 * the GUIDO text with files stored beside the fixture. A second test converts every fixture twice
 * and requires identical bytes. Whether a stored .gmn file exists decides in both tests if the run
 * has to leave an output file.
 */
#include "TestSupport.h"

namespace vostrel::test {
namespace {

// A MuseData fixture converted with its options; the expected GUIDO text and log lie beside it as
// <name>.gmn and <name>.log. In the log, @INPUT@ and @OUTPUT@ stand for the paths of the run.
struct GoldenCase {
    const char* name;
    const char* input;
    // Placed before the output and input arguments on each run.
    std::vector<std::string> options;
    int result;
};

// Two rows may share an input but not a name: the name selects the stored files and also becomes
// the name of the test.
const GoldenCase kGoldenCases[] = {
    {"document-example", "document-example.msd", {}, 0},
    {"voices-and-chords", "voices-and-chords.msd", {}, 0},
    {"voices-and-chords-options", "voices-and-chords.msd", {"bm", "pt-", "pm-", "s-"}, 0},
    {"two-staves", "two-staves.msd", {"ba"}, 0},
    {"corelli-sample", "../../samples/corelli-op1n01-01-p01.msd", {}, 0},
    // The writer stops at the first note: the file holds what was written before it.
    {"divisions-missing", "divisions-missing.msd", {}, -1},
    // Reading stops: no GUIDO file is written.
    {"parse-error", "parse-error.msd", {}, -1},
};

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
    const std::string golden = VOSTREL_GOLDEN_DIR;
    const std::string input = golden + "/" + c.input;
    TemporaryFolder dir;
    const std::string output = dir.file("out.gmn");
    std::vector<std::string> arguments = c.options;
    arguments.push_back("o" + output);
    arguments.push_back(input);
    EXPECT_EQ(runVostrun(arguments, dir.file("run.log")), c.result);

    // The temporary folder has its own path, so the stored log can only hold placeholders, which
    // are filled in before the comparison.
    const std::string expectedLog = replaceAll(
        replaceAll(readFile(golden + "/" + c.name + ".log"), "@INPUT@", input), "@OUTPUT@", output);
    const std::string actualLog = readFile(dir.file("run.log"));
    EXPECT_EQ(actualLog, expectedLog) << "log differs:\n" << lineDiff(expectedLog, actualLog);

    const std::string expectedGmnPath = golden + "/" + c.name + ".gmn";
    // The result code cannot decide this: a run that ends with -1 may still have written part of
    // its text.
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
    const std::string input = std::string(VOSTREL_GOLDEN_DIR) + "/" + c.input;
    std::vector<std::string> first = c.options;
    first.insert(first.end(), {"o" + dir.file("first.gmn"), input});
    std::vector<std::string> second = c.options;
    second.insert(second.end(), {"o" + dir.file("second.gmn"), input});
    EXPECT_EQ(runVostrun(first, dir.file("first.log")), c.result);
    EXPECT_EQ(runVostrun(second, dir.file("second.log")), c.result);
    const bool written = std::filesystem::exists(std::string(VOSTREL_GOLDEN_DIR) + "/" + c.name + ".gmn");
    // Both files are checked before they are read, and a fixture without a stored text must leave
    // no file in either run.
    ASSERT_EQ(std::filesystem::exists(dir.file("first.gmn")), written);
    ASSERT_EQ(std::filesystem::exists(dir.file("second.gmn")), written);
    if (written) {
        const std::string text = readFile(dir.file("first.gmn"));
        // Two empty files would also be equal, so the comparison alone would prove nothing.
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(readFile(dir.file("second.gmn")), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenTest, ::testing::ValuesIn(kGoldenCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& param) {
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "two-staves" becomes "two_staves".
                             return replaceAll(param.param.name, "-", "_");
                         });

} // namespace
} // namespace vostrel::test
