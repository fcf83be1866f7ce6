#include "Options.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

class OptionsTest : public VostrelTest {
protected:
    // Parses a command line (program name added in front) and returns what was printed.
    std::string parse(std::vector<std::string> arguments, int* result = nullptr) {
        // The program name goes in before the pointers are taken, because inserting moves the
        // strings and would leave earlier pointers dangling. The pointers are good until this
        // function returns.
        arguments.insert(arguments.begin(), "prog");
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        int status = 0;
        std::string printed =
            captureStdout([&] { status = parseOptions(static_cast<int>(argv.size()), argv.data()); });
        if (result != nullptr)
            *result = status;
        return printed;
    }
};

TEST_F(OptionsTest, NoInputFileIsAnError) {
    int result = 0;
    EXPECT_EQ(parse({}, &result), "ERROR:no input file specified\n");
    EXPECT_EQ(result, -1);
}

TEST_F(OptionsTest, OnlyAnInputPathKeepsTheDefaults) {
    int result = -1;
    EXPECT_EQ(parse({"in.md"}, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(options.inputPath, "in.md");
    EXPECT_FALSE(options.hasOutputPath);
    EXPECT_EQ(options.beamMode, BeamMode::grouped);
    EXPECT_TRUE(options.trackComments);
    EXPECT_TRUE(options.measureNewlines);
    EXPECT_FALSE(options.wFlag);
    EXPECT_TRUE(options.deferAttributes);
    EXPECT_FALSE(options.editionMarks);
}

TEST_F(OptionsTest, EachOptionSetsItsMember) {
    EXPECT_EQ(parse({"bm", "ox.gmn", "pt-", "pm-", "s-", "w+", "e+", "in.md"}), "");
    EXPECT_TRUE(options.editionMarks);
    EXPECT_EQ(options.beamMode, BeamMode::perLevel);
    EXPECT_TRUE(options.hasOutputPath);
    EXPECT_EQ(options.outputPath, "x.gmn");
    EXPECT_FALSE(options.trackComments);
    EXPECT_FALSE(options.measureNewlines);
    EXPECT_FALSE(options.deferAttributes);
    EXPECT_TRUE(options.wFlag);
}

TEST_F(OptionsTest, BeamModesAndTrailingCharacters) {
    struct Case {
        const char* option;
        BeamMode mode;
    };
    const Case cases[] = {{"bs", BeamMode::grouped},
                          {"bm", BeamMode::perLevel},
                          {"ba", BeamMode::automatic},
                          {"bn", BeamMode::off},
                          {"bmq", BeamMode::perLevel}};
    for (const Case& c : cases) {
        options.beamMode = c.mode == BeamMode::off ? BeamMode::grouped : BeamMode::off;
        EXPECT_EQ(parse({c.option, "in.md"}), "");
        EXPECT_EQ(options.beamMode, c.mode) << c.option;
    }
}

TEST_F(OptionsTest, UnreadableOptionsArePrintedAndChangeNothing) {
    const char* const unknown[] = {"-bm", "bx", "b", "s", "sx", "w", "wq", "pt",
                                   "ptx", "pm", "B", "x", "",   "e", "ex", "E+"};
    for (const char* option : unknown) {
        options = Options{};
        EXPECT_EQ(parse({option, "in.md"}), std::string("Unknown option ") + option + "\n");
        EXPECT_EQ(options.beamMode, BeamMode::grouped) << option;
        EXPECT_TRUE(options.trackComments) << option;
        EXPECT_TRUE(options.measureNewlines) << option;
        EXPECT_TRUE(options.deferAttributes) << option;
        EXPECT_FALSE(options.wFlag) << option;
        EXPECT_FALSE(options.editionMarks) << option;
    }
}

TEST_F(OptionsTest, OtherLettersAfterPAreIgnoredSilently) {
    // After a p, just t and m lead to a switch; another letter, or nothing at all, is accepted
    // silently.
    EXPECT_EQ(parse({"px+", "p", "in.md"}), "");
    EXPECT_TRUE(options.trackComments);
    EXPECT_TRUE(options.measureNewlines);
}

TEST_F(OptionsTest, SwitchReadsOnlyItsFirstCharacter) {
    EXPECT_EQ(parse({"s-x", "pt-+", "in.md"}), "");
    EXPECT_FALSE(options.deferAttributes);
    EXPECT_FALSE(options.trackComments);
    bool flag = true;
    // A switch that cannot be read returns -1 and leaves the flag alone. Both starting values are
    // tried, so neither true nor false is mistaken for a default.
    EXPECT_EQ(parseSwitch(flag, ""), -1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(parseSwitch(flag, "-"), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(parseSwitch(flag, "x"), -1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(parseSwitch(flag, "+"), 0);
    EXPECT_TRUE(flag);
}

TEST_F(OptionsTest, TheLastArgumentIsAlwaysTheInput) {
    EXPECT_EQ(parse({"in.md", "bm"}), "Unknown option in.md\n");
    EXPECT_EQ(options.inputPath, "bm");
    EXPECT_EQ(options.beamMode, BeamMode::grouped);
}

TEST_F(OptionsTest, AnEmptyOutputPathIsKept) {
    parse({"o", "in.md"});
    // The separate flag is what tells an output path given as empty from one not given at all.
    EXPECT_TRUE(options.hasOutputPath);
    EXPECT_EQ(options.outputPath, "");
}

TEST_F(OptionsTest, ValuesPersistIntoLaterCallsAndTheOutputPathIsACopy) {
    {
        std::vector<std::string> first{"ofirst.gmn", "bn", "pt-", "one.md"};
        parse(first);
    }
    parse({"s-", "two.md"});
    EXPECT_EQ(options.inputPath, "two.md");
    EXPECT_EQ(options.outputPath, "first.gmn");
    EXPECT_EQ(options.beamMode, BeamMode::off);
    EXPECT_FALSE(options.trackComments);
    EXPECT_FALSE(options.deferAttributes);
}

TEST_F(OptionsTest, TheEditionMarksStayUntilARunSwitchesThemOff) {
    parse({"e+", "one.md"});
    EXPECT_TRUE(options.editionMarks);
    parse({"two.md"});
    EXPECT_TRUE(options.editionMarks);
    parse({"e-", "three.md"});
    EXPECT_FALSE(options.editionMarks);
}

} // namespace
} // namespace vostrel
