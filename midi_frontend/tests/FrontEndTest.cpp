/*
 * Runs the built program as a child process and checks its standard output, standard error, exit
 * status and files. The first tests use binaries linked with a stub library that prints its
 * arguments and returns a fixed result, which isolates the argument check and the exit status. The
 * later ones convert shared MIDI files with the real library and write below TEST_WORK_DIR, where
 * they clear away an earlier run's results before they start.
 */
#include "testsupport/ProgramRun.h"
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
const std::string withSuccess = TANDREL_WITH_STUB_SUCCESS;
const std::string withFailure = TANDREL_WITH_STUB_FAILURE;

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
    const std::string input = std::string(SHARED_DATA_DIR) + "/midi/corrupt/00_valid.mid";
    const std::string output = std::string(TEST_WORK_DIR) + "/reference.gmn";
    // Without this, the output of an earlier run could satisfy the comparison below.
    std::remove(output.c_str());
    const auto run = runProgram(TANDREL, {"no-such-settings.ini", input, output});
    // Version 1.0 gives 1 * 100 + 0 = 100.
    EXPECT_EQ(run.out, "tandrel (id:100)\n\n");
    EXPECT_EQ(run.err,
              input + ": settings file no-such-settings.ini not found, using the default settings\n");
    EXPECT_EQ(run.status, 0);
    // Both bars fill the 3/4 meter: 1/4 + 1/8 + 1/8 + 1/4, then 1/4 + 1/2, with the tie carrying
    // the last note over the bar line.
    EXPECT_EQ(readFile(output), R"({
[ \staff<1> \instr<"Piano"> \clef<"g2">
  \key<-2> \meter<"3/4", autoBarlines="off"> \tempo<"[1/4] = 100", "1/4=100"> {b&1/4, d2/4, f2/4} c2/8 d2/8 \tie( e&2/4 |
  e&2/4 ) _/2 |
]
}
)");
}

TEST(FrontEndWithTheRealLibrary, FailsOnABrokenFileWithTheLibrarysMessageOnly) {
    const std::string input = std::string(SHARED_DATA_DIR) + "/midi/corrupt/13_smpte_zero.mid";
    const std::string output = std::string(TEST_WORK_DIR) + "/smpte.gmn";
    std::remove(output.c_str());
    const auto run = runProgram(TANDREL, {"no-such-settings.ini", input, output});
    EXPECT_EQ(run.out, "tandrel (id:100)\n\n");
    EXPECT_NE(run.err.find(input + ": not converted: SMPTE time division"), std::string::npos) << run.err;
    EXPECT_EQ(run.status, 1);
    // The file was removed before the run, so one that opens here would have been left by the
    // failed conversion.
    EXPECT_FALSE(std::ifstream(output).good());
}

// A fresh folder for one test in the build tree.
std::filesystem::path freshFolder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(TEST_WORK_DIR) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// tandrel with its files kept below one block (ulimit -f 1): a write beyond that fails when the limit's
// signal is ignored, otherwise the signal ends the program.
ProgramRun limitedTandrel(bool ignoreSignal, const std::vector<std::string>& arguments) {
    // The shell takes the word after the script as $0 and the rest as "$@", so quoting keeps paths
    // with spaces whole. An ignored signal stays ignored across exec, and exec puts tandrel in the
    // shell's place, so the status or signal seen by the test is tandrel's own.
    std::vector<std::string> words = {
        "-c", std::string("ulimit -f 1; ") + (ignoreSignal ? "trap '' XFSZ; " : "") + "exec \"$0\" \"$@\"",
        TANDREL};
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

// The text made from this piece must exceed the file-size limit, or the limited runs would
// succeed.
const std::string largeMidi = std::string(SHARED_DATA_DIR) + "/midi/real/5432gone_redfarn.mid";

struct OutputCase {
    const char* name;
    std::string output; // in the test's folder
    bool limited;       // under a file-size limit whose signal is ignored
    int status;
    std::string message; // part of standard error; DIR stands for the test's folder
    std::vector<std::string> namesAfter;
};

TEST(FrontEndWithTheRealLibrary, OutputTargets) {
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
        // Every case starts from the same three entries, whatever the case before did to them. The
        // link has to be removed first because create_symlink fails on an existing name.
        std::filesystem::copy_file(largeMidi, folder / "in.mid",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(folder / "old.gmn") << "old";
        std::filesystem::remove(folder / "stdout.gmn");
        std::filesystem::create_symlink("/dev/stdout", folder / "stdout.gmn");
        const std::vector<std::string> arguments = {"none.ini", dir + "/in.mid", dir + "/" + c.output};
        const auto run = c.limited ? limitedTandrel(true, arguments) : runProgram(TANDREL, arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        std::string message = c.message;
        for (std::size_t at = message.find("DIR"); at != std::string::npos; at = message.find("DIR"))
            message.replace(at, 3, dir);
        // An empty message is found at position 0, so such a case puts no condition on standard
        // error.
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(readFile(dir + "/in.mid"), readFile(largeMidi)) << "the input stays as it was";
        EXPECT_EQ(readFile(dir + "/old.gmn"), "old");
        // This looks at the link itself without following it, so a regular file renamed over it
        // would be noticed.
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "stdout.gmn"));
        EXPECT_EQ(namesIn(folder), c.namesAfter) << "no temporary file is left";
        if (c.output == "stdout.gmn") {
            // The version line has 16 characters and two line breaks follow, which makes 18; the
            // GUIDO text comes after them in the same stream.
            EXPECT_EQ(run.out.substr(0, 18), "tandrel (id:100)\n\n");
            EXPECT_NE(run.out.find("\\staff<1>"), std::string::npos) << run.out;
            EXPECT_GT(run.out.size(), 2048u) << "the whole text went to standard output";
        }
    }
}

TEST(FrontEndWithTheRealLibrary, KilledWhileWritingLeavesTheOldFileAndItsTemporaryFileBlocksNothing) {
    const std::filesystem::path folder = freshFolder("killed");
    std::ofstream(folder / "out.gmn") << "old";
    const std::vector<std::string> arguments = {"none.ini", largeMidi, (folder / "out.gmn").string()};
    // The file-size limit ends tandrel with its signal at the first write that crosses it.
    const auto killed = limitedTandrel(false, arguments);
    EXPECT_EQ(killed.status, -1) << killed.err;
    EXPECT_EQ(killed.signal, SIGXFSZ);
    // The old text survives because the new one goes to a temporary file first.
    EXPECT_EQ(readFile((folder / "out.gmn").string()), "old");
    const std::vector<std::string> left = namesIn(folder);
    // Stops the test before left[1] is read if there is no second name. Sorting puts out.gmn ahead
    // of the longer name that begins with it.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].rfind("out.gmn.tmp", 0), 0u) << left[1];
    const std::string partial = readFile((folder / left[1]).string());
    EXPECT_FALSE(partial.empty());

    // The same command without the limit, while the stale temporary file is still in the folder.
    const auto again = runProgram(TANDREL, arguments);
    EXPECT_EQ(again.status, 0) << again.err;
    const std::string written = readFile((folder / "out.gmn").string());
    EXPECT_GT(written.size(), partial.size());
    // rfind from position 0 tests for a prefix: the same input gives the same text, so the
    // interrupted write must be its beginning.
    EXPECT_EQ(written.rfind(partial, 0), 0u) << "the stale temporary file held the start of the same text";
}

} // namespace
} // namespace tandrel
