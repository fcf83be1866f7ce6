#include "testsupport/ProgramRun.h"
#include "testsupport/SharedData.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tandrel {
namespace {

using testsupport::ProgramRun;
using testsupport::readFile;

// Runs the program with the arguments.
ProgramRun runProgram(const std::string& program, std::vector<std::string> arguments) {
    // The callee takes the program as the first word of a single list.
    arguments.insert(arguments.begin(), program);
    return testsupport::runProgram(arguments);
}

const char* const usage = "usage: tandrel <ini file> <input file> <output file>\n";

// tandrel built against stand-ins of the library: one returns 5 (version 4711), one returns 0 (4712).
const std::string withSuccess = TANDREL_TEST_STUB_SUCCESS_PROGRAM;
const std::string withFailure = TANDREL_TEST_STUB_FAILURE_PROGRAM;

// The name also becomes the test's suffix, so it must be unique and hold only letters, digits and
// underscores.
struct WrongCount {
    const char* name;
    std::vector<std::string> arguments;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WrongCount.
void PrintTo(const WrongCount& count, std::ostream* out) {
    *out << count.name << " arguments";
}

class WrongArgumentCount : public testing::TestWithParam<WrongCount> {};

// The stub prints a line when it is called, so the exact match on standard output proves that it
// was not. Its result of 5 would also give status 0, so status 1 can only come from the argument
// check.
TEST_P(WrongArgumentCount, PrintsTheVersionThenTheUsageAndDoesNotCallTheLibrary) {
    const auto run = runProgram(withSuccess, GetParam().arguments);
    EXPECT_EQ(run.out, "tandrel (id:4711)\n\n");
    EXPECT_EQ(run.err, usage);
    EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, WrongArgumentCount,
                         testing::Values(WrongCount{"none", {}}, WrongCount{"one", {"a.ini"}},
                                         WrongCount{"two", {"a.ini", "in.mid"}},
                                         WrongCount{"four", {"a.ini", "in.mid", "out.gmn", "extra"}}),
                         [](const testing::TestParamInfo<WrongCount>& param) {
                             return std::string(param.param.name);
                         });

TEST(FrontEnd, ExitsWithZeroWhenTheLibraryReturnsNonzero) {
    // The space in the second name shows that it arrives as one argument.
    const auto run = runProgram(withSuccess, {"a.ini", "in file.mid", "out.gmn"});
    EXPECT_EQ(run.out, "tandrel (id:4711)\n\nstub plimsor(a.ini, in file.mid, out.gmn)\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(FrontEnd, ExitsWithOneWhenTheLibraryReturnsZero) {
    const auto run = runProgram(withFailure, {"a.ini", "in.mid", "out.gmn"});
    EXPECT_EQ(run.out, "tandrel (id:4712)\n\nstub plimsor(a.ini, in.mid, out.gmn)\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
}

TEST(FrontEnd, PassesEmptyArgumentsOnAsTheyAre) {
    const auto run = runProgram(withSuccess, {"", "", ""});
    EXPECT_EQ(run.out, "tandrel (id:4711)\n\nstub plimsor(, , )\n");
    EXPECT_EQ(run.status, 0);
}

TEST(FrontEndWithTheRealLibrary, ConvertsTheReferenceFile) {
    SKIP_WITHOUT_SHARED_DATA();
    const std::string input = testsupport::sharedData("midi/corrupt/00_valid.mid");
    const std::string output = std::string(TANDREL_TEST_OUTPUT_DIR) + "/reference.gmn";
    std::remove(output.c_str());
    const auto run = runProgram(TANDREL_TEST_PROGRAM, {"no-such-settings.ini", input, output});
    EXPECT_EQ(run.out, "tandrel (id:100)\n\n");
    EXPECT_EQ(run.err,
              input + ": settings file no-such-settings.ini not found, using the default settings\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(output), R"({
[ \staff<1> \instr<"Piano"> \clef<"g2">
  \key<-2> \meter<"3/4", autoBarlines="off"> \tempo<"[1/4] = 100", "1/4=100"> {b&1/4, d2/4, f2/4} c2/8 d2/8 \tie( e&2/4 |
  e&2/4 ) _/2 |
]
}
)");
}

TEST(FrontEndWithTheRealLibrary, FailsOnABrokenFileWithTheLibrarysMessageOnly) {
    SKIP_WITHOUT_SHARED_DATA();
    const std::string input = testsupport::sharedData("midi/corrupt/13_smpte_zero.mid");
    const std::string output = std::string(TANDREL_TEST_OUTPUT_DIR) + "/smpte.gmn";
    std::remove(output.c_str());
    const auto run = runProgram(TANDREL_TEST_PROGRAM, {"no-such-settings.ini", input, output});
    EXPECT_EQ(run.out, "tandrel (id:100)\n\n");
    EXPECT_NE(run.err.find(input + ": not converted: SMPTE time division"), std::string::npos) << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(std::ifstream(output).good());
}

// A fresh folder for one test in the build tree.
std::filesystem::path freshFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(TANDREL_TEST_OUTPUT_DIR) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// tandrel with its files kept below one block (ulimit -f 1): a write beyond that fails when the limit's
// signal is ignored, otherwise the signal ends the program.
ProgramRun limitedTandrel(bool ignoreSignal, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {
        "-c", std::string("ulimit -f 1; ") + (ignoreSignal ? "trap '' XFSZ; " : "") + "exec \"$0\" \"$@\"",
        TANDREL_TEST_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runProgram("/bin/sh", words);
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; expected lists must therefore be written in sorted order.
    std::sort(names.begin(), names.end());
    return names;
}

const std::string largeMidi = testsupport::sharedData("midi/real/5432gone_redfarn.mid");

struct OutputCase {
    const char* name;
    std::string output; // in the test's folder
    bool limited;       // under a file-size limit whose signal is ignored
    int status;
    std::string message; // part of standard error; DIR stands for the test's folder
    std::vector<std::string> namesAfter;
};

TEST(FrontEndWithTheRealLibrary, OutputTargets) {
    SKIP_WITHOUT_SHARED_DATA();
    const std::filesystem::path folder = freshFolder("output-targets");
    const std::string dir = folder.string();
    const OutputCase cases[] = {
        // /dev/stdout is reached through a link, so that a library that renames over it replaces
        // only the link.
        {"standard output", "stdout.gmn", false, 0, "", {"in.mid", "old.gmn", "stdout.gmn"}},
        {"output is the input",
         "in.mid",
         false,
         1,
         ": not converted: the output file DIR/in.mid is the input file\n",
         {"in.mid", "old.gmn", "stdout.gmn"}},
        {"file-size limit",
         "old.gmn",
         true,
         1,
         ": not converted: cannot write DIR/old.gmn: File too large\n",
         {"in.mid", "old.gmn", "stdout.gmn"}},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::copy_file(largeMidi, folder / "in.mid",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(folder / "old.gmn") << "old";
        std::filesystem::remove(folder / "stdout.gmn");
        std::filesystem::create_symlink("/dev/stdout", folder / "stdout.gmn");
        const std::vector<std::string> arguments = {"none.ini", dir + "/in.mid", dir + "/" + c.output};
        const auto run =
            c.limited ? limitedTandrel(true, arguments) : runProgram(TANDREL_TEST_PROGRAM, arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::string message = c.message;
        for (std::size_t at = message.find("DIR"); at != std::string::npos; at = message.find("DIR"))
            message.replace(at, 3, dir);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(readFile(dir + "/in.mid"), readFile(largeMidi)) << "the input stays as it was";
        EXPECT_EQ(readFile(dir + "/old.gmn"), "old");
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "stdout.gmn"));
        EXPECT_EQ(namesIn(folder), c.namesAfter) << "no temporary file is left";
        if (c.output == "stdout.gmn") {
            EXPECT_EQ(run.out.substr(0, 18), "tandrel (id:100)\n\n");
            EXPECT_NE(run.out.find("\\staff<1>"), std::string::npos) << run.out;
            EXPECT_GT(run.out.size(), 2048u) << "the whole text went to standard output";
        }
    }
}

// The file-size limit ends tandrel with its signal at the first write that crosses it: the temporary
// file has no name yet, so nothing but the old file is left, and the next run converts.
TEST(FrontEndWithTheRealLibrary, KilledWhileWritingLeavesTheOldFileAndNothingElse) {
    SKIP_WITHOUT_SHARED_DATA();
    const std::filesystem::path folder = freshFolder("killed");
    std::ofstream(folder / "out.gmn") << "old";
    const std::vector<std::string> arguments = {"none.ini", largeMidi, (folder / "out.gmn").string()};
    const auto killed = limitedTandrel(false, arguments);
    EXPECT_EQ(killed.status, -1) << killed.err;
    EXPECT_EQ(killed.signal, SIGXFSZ);
    EXPECT_EQ(readFile((folder / "out.gmn").string()), "old");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"out.gmn"});

    const auto again = runProgram(TANDREL_TEST_PROGRAM, arguments);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(readFile((folder / "out.gmn").string()).find("\\staff<1>"), std::string::npos);
}

struct ConventionCase {
    const char* what;
    std::vector<std::string> arguments; // IN stands for a MIDI file, DIR for the test's folder
    bool fromStandardInput;
    int status;
    std::string out;
    std::string err;
};

// The conventions tandrel shares with the other programs, within its fixed command line (a version
// line, exactly three paths): "-" as standard input and standard output (the version line then goes
// to standard error, so that standard output carries the GUIDO text alone), and messages with the
// system's reason and control characters of names escaped.
TEST(FrontEndWithTheRealLibrary, TheConventionsOfEveryProgram) {
    SKIP_WITHOUT_SHARED_DATA();
    const std::filesystem::path folder = freshFolder("conventions");
    const std::string dir = folder.string();
    const std::string input = testsupport::sharedData("midi/corrupt/00_valid.mid");
    const std::string version = "tandrel (id:100)\n\n";
    const std::string defaults = ": settings file none.ini not found, using the default settings\n";
    const ConventionCase cases[] = {
        {"several inputs", {"none.ini", "IN", "IN", "DIR/x.gmn"}, false, 1, version, usage},
        {"standard input",
         {"none.ini", "-", "DIR/from-input.gmn"},
         true,
         0,
         version,
         "standard input" + defaults},
        {"standard output", {"none.ini", "IN", "-"}, false, 0, "GUIDO", version + "IN" + defaults},
        {"both", {"none.ini", "-", "-"}, true, 0, "GUIDO", version + "standard input" + defaults},
        {"a missing input",
         {"none.ini", "DIR/missing.mid", "DIR/x.gmn"},
         false,
         1,
         version,
         "DIR/missing.mid" + defaults +
             "DIR/missing.mid: cannot read the MIDI file: No such file or directory\n"},
        {"a missing output folder",
         {"none.ini", "IN", "DIR/missing/x.gmn"},
         false,
         1,
         version,
         "IN" + defaults +
             "IN: not converted: cannot write DIR/missing/x.gmn: the folder DIR/missing does not exist\n"},
        {"control characters of a name",
         {"none.ini", "DIR/a\x1b[31m\nb.mid", "DIR/x.gmn"},
         false,
         1,
         version,
         "DIR/a\\x1B[31m\\x0Ab.mid" + defaults +
             "DIR/a\\x1B[31m\\x0Ab.mid: cannot read the MIDI file: No such file or directory\n"},
    };
    const auto placed = [&](std::string text) {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"IN", input}, {"DIR", dir}})
            for (std::size_t at = text.find(from); at != std::string::npos;
                 at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        return text;
    };
    const auto convertedAlone = runProgram(TANDREL_TEST_PROGRAM, {"none.ini", input, dir + "/alone.gmn"});
    ASSERT_EQ(convertedAlone.status, 0) << convertedAlone.err;
    const std::string text = readFile(dir + "/alone.gmn");
    for (const ConventionCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> words = {TANDREL_TEST_PROGRAM};
        for (const std::string& argument : c.arguments)
            words.push_back(placed(argument));
        testsupport::RunSettings settings;
        if (c.fromStandardInput)
            settings.input = readFile(input);
        const auto run = testsupport::runProgram(words, settings);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out == "GUIDO" ? text : c.out);
        EXPECT_EQ(run.err, placed(c.err));
    }
    EXPECT_EQ(readFile(dir + "/from-input.gmn"), text);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"alone.gmn", "from-input.gmn"}));
}

} // namespace
} // namespace tandrel
