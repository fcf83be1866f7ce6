#include "TestSupport.h"

#include "testsupport/ProgramRun.h"

#include <csignal>
#include <regex>

#include <sys/stat.h>

namespace vostrel::cli {
namespace {

using namespace test;

namespace fs = std::filesystem;

// Runs the vostrel program through the shell in a folder of its own, with its temporary files in
// that folder's tmp/; standard output and standard error go to files.
class CliTest : public VostrelTest {
protected:
    void SetUp() override {
        VostrelTest::SetUp();
        fs::create_directories(dir_.file("tmp"));
        // The smallest input that converts without error. Its text is repeated at the end of the
        // failure test, so change both together.
        const std::string in = museFile({"$  K:0   Q:4", "C4     4        q     u", "measure 2"});
        writeFile(dir_.file("in.md"), in);
        // Same bytes as in.md except that each line feed becomes a carriage return; the conversion
        // is expected to give the same GUIDO text.
        std::string mac = in;
        for (char& c : mac)
            c = c == '\n' ? '\r' : c;
        writeFile(dir_.file("mac.md"), mac);
        // The empty line after the $ record makes parsing fail; the tests expect the position 13:2
        // for it.
        writeFile(dir_.file("bad.md"), museFile({"$  K:0   Q:4", "", "C4     4        q     u"}));
        writeFile(dir_.file("empty.md"), "");
        // The start of an executable.
        const char binary[] = {'\x7f', 'E',  'L',    'F',  '\x02', '\x01', '\x01',
                               '\0',   '\0', '\x03', '\0', '>',    '\n'};
        // The explicit size keeps the zero bytes: a string made from the pointer alone would end
        // after 7 of the 13 bytes.
        writeFile(dir_.file("binary.md"), std::string(binary, sizeof binary));
        // Long enough that a file size limit of a few KiB cuts its GUIDO text; its log stays short.
        std::vector<std::string> lines{"$  K:0   Q:4"};
        for (int i = 0; i < 2000; ++i) {
            lines.push_back("C4     4        q     u");
            lines.push_back("D5     2        e     d");
        }
        writeFile(dir_.file("long.md"), museFile(lines));
        // These conversions read in.md and long.md, so they have to come after the files are
        // written.
        gmn_ = convertedAlone("in.md");
        longGmn_ = convertedAlone("long.md");
    }

    // The GUIDO text the library writes for the input in the folder.
    std::string convertedAlone(const std::string& input) const {
        // A second folder keeps the library's output and log out of dir_, where the tests look for
        // files the program made. The text is read before this folder goes out of scope.
        TemporaryFolder other;
        const int result = runVostrun({"o" + other.file("out.gmn"), dir_.file(input)}, other.file("run.log"));
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a string.
        EXPECT_EQ(result, 0) << input;
        return readFile(other.file("out.gmn"));
    }

    // Runs a shell command in the folder; $V is the program. Its standard output and error (the shell's
    // own messages, such as the signal that ended a program, too) go to stdout.txt and stderr.txt there.
    int run(const std::string& command) {
        testsupport::RunSettings settings;
        settings.folder = dir_.path();
        settings.captureFolder = dir_.path();
        settings.environment = {"TMPDIR=" + dir_.file("tmp"), std::string("V=") + VOSTREL_TEST_PROGRAM};
        return testsupport::runProgram({"/bin/sh", "-c", command.empty() ? ":" : command}, settings).status;
    }
    std::string file(const std::string& name) const { return readFile(dir_.file(name)); }
    // The last line of standard error.
    std::string lastError() const {
        std::string text = file("stderr.txt");
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }
    // Every file name in the folder and in tmp/ that the test did not make itself.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_.path())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".gmn.") != std::string::npos || name.rfind("vostrel-", 0) == 0)
                names.push_back(name);
        }
        return names;
    }

    TemporaryFolder dir_;
    std::string gmn_;
    std::string longGmn_;
};

const std::string logBeforeOutput =
    "reading file: in.md\nINFORMATION:parsing of input file completed\ncalculating times:\n"
    "marking chords:\nsplittig subtracks:\nconverting subtracks\ngenerating gmn-file ";

// Each with --verbose, which shows the log: its last line names the output.
TEST_F(CliTest, TheOutputOptionsAndStandardOutput) {
    struct Case {
        std::string command;
        std::string output;
    };
    const Case cases[] = {
        {"$V -v -o out.gmn in.md", "out.gmn"},       {"$V in.md --verbose --output out.gmn", "out.gmn"},
        {"$V -v --output=out.gmn in.md", "out.gmn"}, {"$V -v -oout.gmn in.md", "out.gmn"},
        {"$V -v oout.gmn in.md", "out.gmn"},         {"$V in.md -v", "a.out.gmn"},
        {"$V -v -o out.gmn -- in.md", "out.gmn"},
    };
    for (const Case& c : cases) {
        fs::remove(dir_.file(c.output));
        EXPECT_EQ(run(c.command), 0) << c.command;
        EXPECT_EQ(file(c.output), gmn_) << c.command;
        EXPECT_EQ(file("stderr.txt"), logBeforeOutput + c.output + "\n") << c.command;
        EXPECT_EQ(file("stdout.txt"), "") << c.command;
    }
    EXPECT_EQ(run("$V -v -o - in.md"), 0);
    EXPECT_EQ(file("stdout.txt"), gmn_);
    EXPECT_EQ(file("stderr.txt"), logBeforeOutput + "-\n");
    EXPECT_EQ(run("$V --log run.log -o - in.md"), 0);
    EXPECT_EQ(file("stdout.txt"), gmn_);
    EXPECT_EQ(file("run.log"), logBeforeOutput + "-\n");
    EXPECT_EQ(file("stderr.txt"), "");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// The program writes the edition's marks (library option e+) unless --plain or e- says otherwise;
// an e+ or e- of the command line has the last word.
TEST_F(CliTest, TheEditionsMarksAreWrittenUnlessPlain) {
    writeFile(dir_.file("marked.md"),
              museFile({"$  K:0   Q:4  D:Largo", "C4     4        q     u        p", "mheavy2"}));
    const std::string plain = convertedAlone("marked.md");
    ASSERT_EQ(plain.find("\\intens"), std::string::npos);
    struct Case {
        std::string command;
        bool marked;
    };
    const Case cases[] = {
        {"$V -o out.gmn marked.md", true},      {"$V --plain -o out.gmn marked.md", false},
        {"$V e- -o out.gmn marked.md", false},  {"$V --plain e+ -o out.gmn marked.md", true},
        {"$V --score out.gmn marked.md", true}, {"$V --plain --score out.gmn marked.md", false},
    };
    for (const Case& c : cases) {
        fs::remove(dir_.file("out.gmn"));
        EXPECT_EQ(run(c.command), 0) << c.command << file("stderr.txt");
        const std::string written = file("out.gmn");
        EXPECT_EQ(written.find("\\intens<\"p\",autopos=\"on\">") != std::string::npos, c.marked) << c.command;
        EXPECT_EQ(written.find("\\tempo<\"Largo\">") != std::string::npos, c.marked) << c.command;
        EXPECT_EQ(written.find("\\endBar") != std::string::npos, c.marked) << c.command;
        if (c.command.find("--score") == std::string::npos && !c.marked) {
            EXPECT_EQ(written, plain) << c.command;
        }
    }
    EXPECT_EQ(run("$V --batch out --plain marked.md"), 0);
    EXPECT_EQ(file("out/marked.gmn"), plain);
    EXPECT_EQ(run("$V --batch out2 marked.md"), 0);
    EXPECT_NE(file("out2/marked.gmn").find("\\intens"), std::string::npos);
}

// A run that succeeds says nothing but its warnings; --quiet leaves those out too, --verbose shows
// the whole log where it has no file of its own. Standard input is read for "-".
TEST_F(CliTest, WhatARunSaysOnStandardError) {
    writeFile(dir_.file("warned.md"),
              museFile({"$  K:0   Q:4", "#1", "C4     4        q     u", "#2", "measure 2"}));
    const std::string warnings = "vostrel: warned.md:13: warning: unknown record type\n"
                                 "vostrel: warned.md:15: warning: unknown record type\n";
    const std::string log =
        "reading file: warned.md\nWARNING near line 13:unknown record type\n"
        "WARNING near line 15:unknown record type\nINFORMATION:parsing of input file completed\n"
        "calculating times:\nmarking chords:\nsplittig subtracks:\nconverting subtracks\n"
        "generating gmn-file out.gmn\n";
    const std::pair<std::string, std::string> cases[] = {
        {"$V -o out.gmn in.md", ""},
        {"$V -o out.gmn warned.md", warnings},
        {"$V -q -o out.gmn warned.md", ""},
        {"$V --quiet -o out.gmn warned.md", ""},
        {"$V -v -o out.gmn warned.md", log},
        {"$V --log run.log -o out.gmn warned.md", warnings},
        {"$V --log run.log -v -o out.gmn warned.md", warnings},
        {"$V --log run.log -q -o out.gmn warned.md", ""},
        {"$V -o out.gmn - <warned.md",
         std::regex_replace(warnings, std::regex("warned.md"), "standard input")},
        {"$V -v -o out.gmn - <warned.md", std::regex_replace(log, std::regex("warned.md"), "-")},
    };
    for (const auto& [command, said] : cases) {
        EXPECT_EQ(run(command), 0) << command;
        EXPECT_EQ(file("stderr.txt"), said) << command;
        EXPECT_EQ(file("stdout.txt"), "") << command;
    }
    EXPECT_EQ(file("run.log"), log);
    EXPECT_EQ(run("$V -q -o - - <in.md"), 0);
    EXPECT_EQ(file("stdout.txt"), gmn_);
    EXPECT_EQ(file("stderr.txt"), "");
    EXPECT_EQ(run("$V -q - <bad.md"), 1);
    EXPECT_EQ(file("stderr.txt"), "vostrel: standard input:13:2: while parsing pitch information\n");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// What a run leaves: its exit status, the last line of standard error, and the files that matter.
struct FileCase {
    const char* what;
    // Runs before the command and must exit with 0; empty when the case needs no files of its own.
    std::string setup;
    std::string command;
    int status;
    // Empty means that standard error is not compared.
    std::string lastError;
    // Files and their expected bytes: "GMN" and "LONG" stand for the GUIDO text of in.md and long.md.
    std::vector<std::pair<std::string, std::string>> files;
};

TEST_F(CliTest, OutputFilesSurviveEveryFailure) {
    // Writes to /dev/full fail with "No space left on device", which provokes a write error
    // without filling a disk.
    const std::string noSpace = "vostrel: in.md: cannot write /dev/full: No space left on device";
    // The command ignores XFSZ, and the program inherits that. A write beyond the limit then
    // returns an error instead of killing the program, so it can report the failure and keep
    // old.gmn.
    const std::string tooLarge = "vostrel: long.md: couldn't write output file";
    const std::string noMusic = ": no MuseData music found";
    // In the FIFO cases the reader starts in the background, because opening a FIFO for writing
    // waits for a reader. The timeout ends cat if the program replaces the FIFO and never writes
    // to it. The program's status is saved in s before wait, which lets cat finish got.gmn; exit
    // $s is reached only if the FIFO is still there. No case may leave an a.out.gmn, since the
    // last two check that it does not exist.
    const FileCase cases[] = {
        {"a full device", "", "$V -o /dev/full in.md", 1, noSpace, {}},
        {"a full device as standard output",
         "",
         "$V -o - in.md >/dev/full",
         1,
         "vostrel: in.md: cannot write standard output: No space left on device",
         {}},
        {"a file size limit makes a write fail",
         "echo old >old.gmn",
         "ulimit -f 8; trap '' XFSZ; $V -o old.gmn long.md",
         1,
         tooLarge,
         {{"old.gmn", "old\n"}}},
        {"a failed conversion",
         "echo old >old.gmn",
         "$V -o old.gmn bad.md",
         1,
         "vostrel: bad.md:13:2: while parsing pitch information",
         {{"old.gmn", "old\n"}}},
        {"the output is the input",
         "",
         "$V -o in.md in.md",
         1,
         "vostrel: in.md: the output file in.md is the input file; nothing was written",
         {}},
        {"the output is the input through option o",
         "",
         "$V o./in.md in.md",
         1,
         "vostrel: in.md: the output file ./in.md is the input file; nothing was written",
         {}},
        {"the log is the input",
         "",
         "$V --log in.md oz.gmn in.md",
         1,
         "vostrel: in.md: the log file in.md is the input file; nothing was written",
         {{"oz.gmn", ""}}},
        {"the log is the output",
         "",
         "$V --log out.gmn -o out.gmn in.md",
         1,
         "vostrel: in.md: the log file out.gmn is the output file; nothing was written",
         {{"out.gmn", ""}}},
        {"a FIFO is written, not replaced",
         "mkfifo fifo",
         "timeout 20 cat fifo >got.gmn & $V -o fifo in.md; s=$?; wait; test -p fifo && exit $s",
         0,
         "",
         {{"got.gmn", "GMN"}}},
        {"a link to a FIFO is written, not replaced",
         "mkfifo fifo2; ln -s fifo2 fifolink",
         "timeout 20 cat fifo2 >got2.gmn & $V -o fifolink in.md; s=$?; wait; test -p fifo2 -a -h fifolink && "
         "exit $s",
         0,
         "",
         {{"got2.gmn", "GMN"}}},
        {"a link to a regular file keeps the link",
         "echo old >real.gmn; ln -s real.gmn link.gmn",
         "$V -o link.gmn in.md && test -h link.gmn",
         0,
         "",
         {{"real.gmn", "GMN"}}},
        {"/dev/stdout leads to a file that is written through",
         "",
         "echo before; $V -o /dev/stdout in.md",
         0,
         "",
         {{"stdout.txt", "before\nGMN"}}},
        {"lines ended by carriage returns alone", "", "$V -o mac.gmn mac.md", 0, "", {{"mac.gmn", "GMN"}}},
        {"an empty input", "", "$V empty.md", 1, "vostrel: empty.md" + noMusic, {{"a.out.gmn", ""}}},
        {"a binary input", "", "$V binary.md", 1, "vostrel: binary.md" + noMusic, {{"a.out.gmn", ""}}},
    };
    for (const FileCase& c : cases) {
        // A failed setup ends the test, because the command's result would then mean nothing; the
        // checks after it let the other cases go on.
        ASSERT_EQ(run(c.setup), 0) << c.what;
        EXPECT_EQ(run(c.command), c.status) << c.what << "\n" << file("stderr.txt");
        if (!c.lastError.empty()) {
            EXPECT_EQ(lastError(), c.lastError) << c.what;
        }
        for (const auto& [name, bytes] : c.files) {
            // Puts the real text in place of the marker: "before\nGMN" becomes "before\n" followed
            // by gmn_, while "old\n" stays as it is.
            const std::string expected = std::regex_replace(bytes, std::regex("GMN"), gmn_);
            if (bytes.empty())
                EXPECT_FALSE(fs::exists(dir_.file(name))) << c.what << ": " << name;
            else
                EXPECT_EQ(file(name), expected) << c.what << ": " << name;
        }
        // Holds for failed runs as well as successful ones: each must remove its temporary files.
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.what;
    }
    // The cases that name in.md as output or log must have left it unchanged.
    EXPECT_EQ(file("in.md"), museFile({"$  K:0   Q:4", "C4     4        q     u", "measure 2"}));
}

// A file size limit whose signal is not ignored kills the program between two writes of its GUIDO
// text, every time at the same place: the old file stays, the temporary file had no name and leaves
// nothing behind, and the next run converts.
TEST_F(CliTest, AKilledRunLeavesTheOldFileAndNothingElse) {
    writeFile(dir_.file("old.gmn"), "old\n");
    EXPECT_EQ(run("(ulimit -f 8; exec $V -o old.gmn long.md)"), 128 + SIGXFSZ);
    EXPECT_EQ(file("old.gmn"), "old\n");
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(run("$V -o old.gmn long.md"), 0) << file("stderr.txt");
    EXPECT_EQ(file("old.gmn"), longGmn_);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A stop by SIGTERM or SIGINT while the library waits for its input (a FIFO no one writes) ends the
// program as the signal does, with no temporary file left behind and the old files as they were.
TEST_F(CliTest, AStopBySignalLeavesNoTemporaryFile) {
    writeFile(dir_.file("old.gmn"), "old\n");
    writeFile(dir_.file("old.log"), "old log\n");
    ASSERT_EQ(run("mkfifo in.fifo"), 0);
    for (const int signal : {SIGTERM, SIGINT}) {
        // The program replaces the shell, so that the watcher knows its process and the signal is not
        // one that the shell ignores for a background job.
        const std::string script =
            "(for i in $(seq 1000); do ls -l /proc/$$/fd | grep -q deleted && break; sleep 0.01; done; "
            "kill -" +
            std::to_string(signal) + " $$) & exec \"$V\" --log old.log -o old.gmn in.fifo";
        testsupport::RunSettings settings;
        settings.folder = dir_.path();
        settings.environment = {"TMPDIR=" + dir_.file("tmp"), std::string("V=") + VOSTREL_TEST_PROGRAM};
        const testsupport::ProgramRun stopped = testsupport::runProgram({"/bin/sh", "-c", script}, settings);
        EXPECT_EQ(stopped.signal, signal) << stopped.err;
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << signal;
        EXPECT_EQ(file("old.gmn"), "old\n");
        EXPECT_EQ(file("old.log"), "old log\n");
    }
}

// Under every limit of memory each mode ends with a message that names the file and says so (or with
// the library's message for a record it could not create), or converts: never an abort.
TEST_F(CliTest, RunningOutOfMemoryIsAFailureWithItsReason) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
#endif
    std::vector<std::string> lines{"$  K:0   Q:4"};
    for (int i = 0; i < 40000; ++i) {
        lines.push_back("C4     4        q     u");
        lines.push_back("D5     2        e     d");
    }
    writeFile(dir_.file("huge.md"), museFile(lines));
    writeFile(dir_.file("old.gmn"), "old\n");
    const std::regex reason("huge.md(:\\d+)?: (out of memory|internal error: couldn't create record-object)");
    int outOfMemory = 0;
    for (const int kibibytes : {8000, 12000, 16000, 20000, 24000}) {
        for (const std::string command :
             {"$V -q -o old.gmn huge.md", "$V --batch out -q huge.md", "$V --score old.gmn huge.md"}) {
            writeFile(dir_.file("old.gmn"), "old\n");
            const std::string limited = "ulimit -v " + std::to_string(kibibytes) + "; " + command;
            const int status = run(limited);
            ASSERT_TRUE(status == 0 || status == 1) << limited << ": " << status << "\n"
                                                    << file("stderr.txt");
            if (status == 0)
                continue;
            const std::string said = file("stderr.txt") + file("stdout.txt");
            std::smatch found;
            EXPECT_TRUE(std::regex_search(said, found, reason)) << limited << "\n" << said;
            outOfMemory += said.find("out of memory") != std::string::npos ? 1 : 0;
            EXPECT_EQ(file("old.gmn"), "old\n") << limited;
        }
    }
    EXPECT_GT(outOfMemory, 0) << "no limit made an allocation fail where the library has no message for it";
}

TEST_F(CliTest, PermissionsOfAReplacedFileStay) {
    writeFile(dir_.file("out.gmn"), "old\n");
    // Sets mode 0640, which differs from the 0644 a new file gets under the common umask 022, so a
    // mode that is not carried over shows up.
    fs::permissions(dir_.file("out.gmn"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(run("$V -o out.gmn in.md"), 0);
    EXPECT_EQ(fs::status(dir_.file("out.gmn")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No old file exists here, so the umask decides: 0666 without the bits of 027 is 0640.
    EXPECT_EQ(run("umask 027; $V -o new.gmn in.md"), 0);
    EXPECT_EQ(fs::status(dir_.file("new.gmn")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CliTest, AFailureIsOneLineOnStandardErrorAlsoWithALogFile) {
    EXPECT_EQ(run("$V --log run.log bad.md"), 1);
    EXPECT_EQ(file("stderr.txt"), "vostrel: bad.md:13:2: while parsing pitch information\n");
    EXPECT_EQ(file("run.log"), "reading file: bad.md\nERROR near line 13 column 2:while parsing pitch "
                               "information\nINFORMATION:parsing of input file abborted\n");
    EXPECT_EQ(run("$V missing.md"), 1);
    EXPECT_EQ(file("stderr.txt"),
              "vostrel: missing.md: couldn't open input file: No such file or directory\n");
    EXPECT_FALSE(fs::exists(dir_.file("a.out.gmn")));
}

TEST_F(CliTest, HelpVersionAndUsage) {
    EXPECT_EQ(run("$V --help"), 0);
    const std::string help = file("stdout.txt");
    // Only fragments are looked for, so the help text can be reworded around them.
    for (const char* text : {"usage: vostrel [-o OUTPUT] [--log FILE] [OPTION...] INPUT", "--output",
                             "--version", "oFILE", "bm", "pt-", "s+", "Exit status", "Examples:", "-o -"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    EXPECT_EQ(run("$V --version"), 0);
    // regex_match must cover the whole output, so nothing may stand before or after the version
    // line.
    EXPECT_TRUE(std::regex_match(file("stdout.txt"), std::regex("vostrel \\d+\\.\\d+\\.\\d+\n")))
        << file("stdout.txt");
    // Running without arguments is a usage error: the usage text goes to standard error, not
    // standard output, and the status is 2.
    EXPECT_EQ(run("$V"), 2);
    EXPECT_EQ(file("stderr.txt").rfind("usage: vostrel [-o OUTPUT]", 0), 0u) << file("stderr.txt");
    EXPECT_EQ(file("stdout.txt"), "");
    EXPECT_FALSE(fs::exists(dir_.file("a.out.gmn")));
}

const std::string severalInputs =
    "several input files given; for one GUIDO file each: vostrel --batch OUTDIR INPUT...; for one score of "
    "their parts: vostrel --score OUT.gmn INPUT...";
const std::string optionsText =
    "the conversion options are bs, bm, ba, bn, pt+, pt-, pm+, pm-, s+, s-, w+, w-, e+, e- and oFILE";

TEST_F(CliTest, BadUsageExitsWithTwo) {
    const std::pair<std::string, std::string> cases[] = {
        {"--log", "--log needs a value"},
        {"-o", "-o needs a value"},
        {"--output", "--output needs a value"},
        {"-x in.md", "unknown option -x"},
        {"--log run.log", "no INPUT file given"},
        {"-o a.gmn ob.gmn in.md", "the output file is named twice, with -o and with option o"},
        {"o in.md", "the output file name is empty"},
        {"in.md mac.md", severalInputs},
        {"*.md", severalInputs},
        {"-o x.gmn bm in.md mac.md", severalInputs},
        {"- in.md", severalInputs},
        // A file whose name reads as option o is an input all the same.
        {"oin.md in.md", severalInputs},
        {"bogus in.md", "\"bogus\" is no option and no file; " + optionsText},
        {"bmq in.md", "\"bmq\" is no option and no file; " + optionsText},
        {"px+ in.md", "\"px+\" is no option and no file; " + optionsText},
        {"-q -v in.md", "--quiet and --verbose cannot be used together"},
    };
    ASSERT_EQ(run("cp in.md oin.md"), 0);
    for (const auto& [arguments, complaint] : cases) {
        EXPECT_EQ(run("$V " + arguments), 2) << arguments;
        EXPECT_EQ(file("stderr.txt"), "vostrel: " + complaint + " (see vostrel --help)\n") << arguments;
    }
    EXPECT_FALSE(fs::exists(dir_.file("a.out.gmn")));
    EXPECT_FALSE(fs::exists(dir_.file("run.log")));
}

// Every message names the file and gives the reason; a name is shown with its control characters
// escaped.
TEST_F(CliTest, MessagesSayWhy) {
    const std::pair<std::string, std::string> cases[] = {
        {"$V tmp",
         "vostrel: tmp is a folder; to convert the MuseData files in it: vostrel --batch OUTDIR tmp"},
        {"$V --score x.gmn tmp",
         "vostrel: tmp is a folder; to convert the MuseData files in it: vostrel --batch OUTDIR tmp"},
        {"$V -o nodir/sub/x.gmn in.md",
         "vostrel: in.md: cannot write nodir/sub/x.gmn: the folder nodir/sub does not exist"},
        {"$V --log nodir/x.log in.md",
         "vostrel: in.md: cannot write nodir/x.log: the folder nodir does not exist"},
        {"$V missing.md", "vostrel: missing.md: couldn't open input file: No such file or directory"},
        {"$V \"$(printf 'a\\033[31mb\\nc.md')\"",
         "vostrel: a\\x1B[31mb\\x0Ac.md: couldn't open input file: No such file or directory"},
        {"$V --score x.gmn missing.md",
         "vostrel: missing.md: cannot read it: No such file or directory; the score x.gmn is not written"},
        {"$V --batch out -",
         "vostrel: standard input (\"-\") cannot be used with --batch: every output is named "
         "after its input (see vostrel --help)"},
    };
    for (const auto& [command, message] : cases) {
        EXPECT_NE(run(command), 0) << command;
        EXPECT_EQ(file("stderr.txt"), message + "\n") << command;
    }
    EXPECT_EQ(run("$V tmp"), 2);
    EXPECT_FALSE(fs::exists(dir_.file("nodir")));
    EXPECT_FALSE(fs::exists(dir_.file("x.gmn")));
}

} // namespace
} // namespace vostrel::cli
