#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tandrel {
namespace {

using test::runProgram;

const char* const usage = "usage: tandrel <ini file> <input file> <output file>\n";

// tandrel built against stand-ins of the library: one returns 5 (version 4711), one returns 0 (4712).
const std::string withSuccess = TANDREL_WITH_STUB_SUCCESS;
const std::string withFailure = TANDREL_WITH_STUB_FAILURE;

struct WrongCount {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const WrongCount& count, std::ostream* out) {
    *out << count.name << " arguments";
}

class WrongArgumentCount : public testing::TestWithParam<WrongCount> {};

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

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FrontEndWithTheRealLibrary, ConvertsTheReferenceFile) {
    const std::string input = std::string(SHARED_DATA_DIR) + "/midi/corrupt/00_valid.mid";
    const std::string output = std::string(TEST_WORK_DIR) + "/reference.gmn";
    std::remove(output.c_str());
    const auto run = runProgram(TANDREL, {"no-such-settings.ini", input, output});
    EXPECT_EQ(run.out, "tandrel (id:100)\n\n");
    EXPECT_EQ(run.err,
              input + ": settings file no-such-settings.ini not found, using the default settings\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(slurp(output), R"({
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
    EXPECT_FALSE(std::ifstream(output).good());
}

} // namespace
} // namespace tandrel
