#include "TestSupport.h"

#include <cstdlib>

namespace vostrel::test {
namespace {

// Runs the vostrel program through the shell; standard output and standard error go to files.
class CliTest : public VostrelTest {
protected:
    void SetUp() override {
        VostrelTest::SetUp();
        writeFile(dir_.file("in.md"), museFile({"$  K:0   Q:4", "C4     4        q     u"}));
    }

    int run(const std::string& arguments) {
        const std::string command = std::string("cd '") + dir_.path().string() + "' && '" + VOSTREL_CLI +
                                    "' " + arguments + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string file(const std::string& name) const { return readFile(dir_.file(name)); }

    TempDir dir_;
};

const std::string kLog =
    "reading file: in.md\nINFORMATION:parsing of input file completed\ncalculating times:\n"
    "marking chords:\nsplittig subtracks:\nconverting subtracks\ngenerating gmn-file ";

TEST_F(CliTest, HelpExplainsTheOptionGrammar) {
    EXPECT_EQ(run("--help"), 0);
    const std::string help = file("stdout.txt");
    for (const char* text :
         {"usage: vostrel [--log FILE] [OPTION...] INPUT", "oFILE", "bm", "pt-", "s+", "Examples:"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir_.file("a.out.gmn")));
}

TEST_F(CliTest, TheLogGoesToStandardErrorByDefault) {
    EXPECT_EQ(run("oout.gmn in.md"), 0);
    EXPECT_EQ(file("stderr.txt"), kLog + "out.gmn\n");
    EXPECT_EQ(file("stdout.txt"), "");
    EXPECT_TRUE(std::filesystem::exists(dir_.file("out.gmn")));
}

TEST_F(CliTest, TheLogOptionNamesTheLogFile) {
    EXPECT_EQ(run("--log run.log bm in.md"), 0);
    EXPECT_EQ(file("run.log"), kLog + "a.out.gmn");
    EXPECT_EQ(file("stderr.txt"), "");
}

TEST_F(CliTest, AFailedConversionExitsWithOne) {
    EXPECT_EQ(run("missing.md"), 1);
    EXPECT_EQ(file("stderr.txt"), "reading file: missing.md\nERROR:couldn't open input file\n");
    EXPECT_EQ(run(""), 1);
    EXPECT_EQ(file("stderr.txt"), "ERROR:no input file specified\n");
    EXPECT_EQ(run("--log"), 1);
    EXPECT_NE(file("stderr.txt").find("--log needs a file name"), std::string::npos);
}

} // namespace
} // namespace vostrel::test
