#include "StandardOutputRedirect.h"
#include "TestSupport.h"

#include "vostrel/vostrel.h"

#include <csignal>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vostrel {
namespace {

using namespace test;

// Runs in a directory of its own, so that the default output file lands there.
class VostrunTest : public VostrelTest {
protected:
    void SetUp() override {
        VostrelTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        writeFile("in.md", museFile({"$  K:0   Q:4", "C4     4        q     u", "measure 2"}));
        // This input has no Q: field, so it reads without trouble and fails only when the writer
        // needs the divisions per quarter.
        writeFile("nodivisions.md", museFile({"$  K:0", "C4     4        q     u"}));
    }
    // The old directory is restored before dir_ is destroyed, since some platforms refuse to
    // remove a directory that is still current.
    void TearDown() override { std::filesystem::current_path(previous_); }

    int run(const std::vector<std::string>& arguments) { return runVostrun(arguments, "run.log"); }
    std::string log() const { return readFile(dir_.file("run.log")); }

    TemporaryFolder dir_;
    std::filesystem::path previous_;
};

const std::string phases =
    "INFORMATION:parsing of input file completed\ncalculating times:\nmarking chords:\n"
    "splittig subtracks:\nconverting subtracks\n";

// The GUIDO text of in.md with the default options.
const std::string inGmn = "{\n\n"
                          "%**************************************************\n"
                          "% subtrack 1 from unmarked track\n"
                          "%**************************************************\n"
                          "[ \\staff<1> \\beamsOff \\stemsUp \\key<0> c1*1/4 |\n]\n}\n";

TEST_F(VostrunTest, NoInputFile) {
    EXPECT_EQ(run({}), -1);
    EXPECT_EQ(log(), "ERROR:no input file specified\n");
    EXPECT_FALSE(std::filesystem::exists("a.out.gmn"));
}

TEST_F(VostrunTest, AnInputFileThatDoesNotExist) {
    EXPECT_EQ(run({"missing.md"}), -1);
    EXPECT_EQ(log(), "reading file: missing.md\nERROR:couldn't open input file\n");
    EXPECT_FALSE(std::filesystem::exists("a.out.gmn"));
}

TEST_F(VostrunTest, WithoutAnOutputOptionTheFileIsAOutGmn) {
    EXPECT_EQ(run({"in.md"}), 0);
    EXPECT_EQ(log(), "reading file: in.md\n" + phases + "generating gmn-file a.out.gmn");
    EXPECT_EQ(readFile("a.out.gmn"), inGmn);
}

TEST_F(VostrunTest, TheOutputOptionNamesTheFile) {
    EXPECT_EQ(run({"oout.gmn", "in.md"}), 0);
    EXPECT_EQ(log(), "reading file: in.md\n" + phases + "generating gmn-file out.gmn\n");
    EXPECT_EQ(readFile("out.gmn"), inGmn);
    EXPECT_FALSE(std::filesystem::exists("a.out.gmn"));
}

TEST_F(VostrunTest, AWriterFailureLeavesThePartialFile) {
    EXPECT_EQ(run({"nodivisions.md"}), -1);
    EXPECT_EQ(log(),
              "reading file: nodivisions.md\n" + phases +
                  "generating gmn-file a.out.gmnERROR near line 13:divisions per quarter not defined\n");
    const std::string partial = readFile("a.out.gmn");
    EXPECT_EQ(partial.substr(0, 2), "{\n");
    const std::string end = "\n[ \\staff<1> \\beamsOff \\stemsUp ";
    ASSERT_GT(partial.size(), end.size());
    EXPECT_EQ(partial.substr(partial.size() - end.size()), end);
}

TEST_F(VostrunTest, AnOutputFileThatCannotBeOpenedIsReported) {
    EXPECT_EQ(run({"o", "in.md"}), -1);
    EXPECT_EQ(log(),
              "reading file: in.md\n" + phases + "generating gmn-file \nERROR:couldn't open output file\n");
    EXPECT_EQ(run({"onowhere/out.gmn", "in.md"}), -1);
    EXPECT_EQ(log(), "reading file: in.md\n" + phases +
                         "generating gmn-file nowhere/out.gmn\nERROR:couldn't open output file\n");
}

TEST_F(VostrunTest, CarriageReturnsAloneEndLines) {
    std::string mac = readFile("in.md");
    for (char& c : mac)
        c = c == '\n' ? '\r' : c;
    writeFile("mac.md", mac);
    EXPECT_EQ(run({"omac.gmn", "mac.md"}), 0);
    EXPECT_EQ(run({"oin.gmn", "in.md"}), 0);
    EXPECT_EQ(readFile("in.gmn"), inGmn);
    EXPECT_EQ(readFile("mac.gmn"), inGmn);
}

#ifndef _WIN32
const std::string writeFailed = "ERROR:couldn't write output file\n";

TEST_F(VostrunTest, AFullDiskIsAFailure) {
    EXPECT_EQ(run({"o/dev/full", "in.md"}), -1);
    EXPECT_EQ(log(), "reading file: in.md\n" + phases + "generating gmn-file /dev/full\n" + writeFailed);
}

// A file size limit makes the writes of a regular file fail as a full disk would, in a child process,
// with the limit's signal ignored so that the write reports the failure.
TEST_F(VostrunTest, AFileSizeLimitIsAFailureAndThePartialFileStays) {
    std::vector<std::string> lines{"$  K:0   Q:4"};
    lines.insert(lines.end(), 2000, "C4     4        q     u");
    writeFile("long.md", museFile(lines));
    constexpr rlim_t fileSizeLimit = 4000;
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        _exit(run({"olong.gmn", "long.md"}) == -1 ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(log(), "reading file: long.md\n" + phases + "generating gmn-file long.gmn\n" + writeFailed);
    EXPECT_EQ(std::filesystem::file_size("long.gmn"), fileSizeLimit);
}
#endif

TEST_F(VostrunTest, ALogThatCannotBeOpenedEndsTheRunAtOnce) {
    EXPECT_EQ(runVostrun({"in.md"}, "nowhere/run.log"), -1);
    EXPECT_FALSE(std::filesystem::exists("a.out.gmn")) << "nothing is converted without a log";
    std::string program = "vostrel";
    std::string input = "in.md";
    char* argv[] = {program.data(), input.data()};
    // A null log name is refused in the same way as a log that cannot be opened.
    EXPECT_EQ(vostrun(2, argv, nullptr), -1);
    EXPECT_FALSE(std::filesystem::exists("a.out.gmn"));
}

TEST_F(VostrunTest, TheCallersStandardOutputIsLeftAsItWas) {
    const std::string outer = dir_.file("outer.txt");
    {
        StandardOutputRedirect redirect(outer.c_str());
        std::printf("before ");
        run({"in.md"});
        std::printf("between ");
        runVostrun({"in.md"}, "nowhere/run.log");
        std::printf("after");
    }
    EXPECT_EQ(readFile(outer), "before between after");
    EXPECT_EQ(log(), "reading file: in.md\n" + phases + "generating gmn-file a.out.gmn");
}

#ifndef _WIN32
// A host whose standard output has no descriptor, like a daemon or a Windows program without a
// console: every call still gets its log, and the host's standard output stays a usable stream.
TEST_F(VostrunTest, AHostWithoutStandardOutputKeepsAUsableStream) {
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(1);
        const bool converted = run({"in.md"}) == 0 && run({"oout.gmn", "in.md"}) == 0;
        const bool usable = std::printf("x") == 1 && std::fflush(stdout) == 0;
        _exit(converted && usable ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(log(), "reading file: in.md\n" + phases + "generating gmn-file out.gmn\n");
}
#endif

TEST_F(VostrunTest, TheSecondCallsLogReplacesTheFirst) {
    run({"missing.md"});
    run({"in.md"});
    EXPECT_EQ(log(), "reading file: in.md\n" + phases + "generating gmn-file a.out.gmn");
}

// The beam mode decides whether the reader checks the beam codes as well as what the writer writes.
TEST_F(VostrunTest, BeamCodesAreCheckedOnlyWhenBeamsComeFromThem) {
    writeFile("beams.md", museFile({"$  K:0   Q:4", noteLine("C4", 2, {{17, "e"}, {23, "u"}, {26, "[]"}}),
                                    noteLine("D4", 2, {{17, "e"}, {23, "u"}, {26, "]"}})}));
    struct Case {
        const char* mode;
        const char* warnings;
        const char* sequence;
    };
    const Case cases[] = {
        {"bs", "WARNING near line 13 column 27:unclear beam syntax\n",
         "\\beamsOff \\beamBegin \\stemsUp \\key<0> c1*1/8 d \\beamEnd "},
        {"bm", "WARNING near line 13 column 27:unclear beam syntax\n",
         "\\beamsOff \\beamBegin \\stemsUp \\key<0> c1*1/8 d \\beamEnd "},
        {"ba", "", "\\beamsAuto \\stemsUp \\key<0> c1*1/8 d "},
        {"bn", "", "\\beamsOff \\stemsUp \\key<0> c1*1/8 d "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run({c.mode, "pt-", "oout.gmn", "beams.md"}), 0) << c.mode;
        EXPECT_EQ(log(), "reading file: beams.md\n" + std::string(c.warnings) + phases +
                             "generating gmn-file out.gmn\n")
            << c.mode;
        EXPECT_EQ(readFile("out.gmn"), "{\n\n[ \\staff<1> " + std::string(c.sequence) + "]\n}\n") << c.mode;
    }
}

TEST_F(VostrunTest, OptionsPersistIntoTheNextCall) {
    EXPECT_EQ(run({"pt-", "bn", "oout.gmn", "in.md"}), 0);
    std::filesystem::remove("out.gmn");
    EXPECT_EQ(run({"in.md"}), 0);
    EXPECT_EQ(log(), "reading file: in.md\n" + phases + "generating gmn-file out.gmn\n");
    EXPECT_EQ(readFile("out.gmn"), "{\n\n[ \\staff<1> \\beamsOff \\stemsUp \\key<0> c1*1/4 |\n]\n}\n");
}

} // namespace
} // namespace vostrel
