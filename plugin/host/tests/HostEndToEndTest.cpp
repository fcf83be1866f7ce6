// The real kelvane.fxt run by the real kelvane-host, each run a process of its own.

#include "testsupport/FifoReader.h"
#include "testsupport/LineDiff.h"
#include "testsupport/ProgramRun.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kelvane::host {
namespace {

namespace fs = std::filesystem;

// Expected messages are built from this same constant as the arguments, because the host repeats
// the score's path in its reports as it was given.
const std::string examples = KELVANE_TEST_HOST_EXAMPLES_DIR;

using Finished = testsupport::ProgramRun;

// The header comment of an export with comments, with the web-site line of this build.
std::string headerComment() {
    // The opening "(* For more information see " is 28 characters long, and the next line pads the
    // whole to 59, so the web address may have up to 31 characters. A longer one would make the
    // unsigned subtraction wrap round and the string constructor throw.
    std::string site = std::string("(* For more information see ") + KELVANE_WEB_ADDRESS;
    // Padding to 59 and adding the two characters of "*)" gives 61, the length of the "Created by"
    // line, so both comments end in the same column.
    site += std::string(59 - site.size(), ' ') + "*)";
    return "(* Created by Export to GUIDO Music Notation plugin, v 0.9 *)\r\n" + site + "\r\n\r\n";
}

// The example file of the plug-in's documentation (example.json with the default options), or
// without its comments.
std::string exampleOutput(bool comments = true) {
    return (comments ? headerComment() : "") +
           "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1/4 \\beam(d1/8 e1/8 ) {c1/2,e1/2,g1/2} "
           "| "
           "\\grace(d1/8 ) \\tieBegin:60 c1/4 c1/4 \\tieEnd:60 _/2 | \\meter<\"3/4\"> _*3/4 | \r\n" +
           (comments ? "(* M.4 *) " : "") + "c1*3/4 ]}";
}

// The export of song.json with every option but debug info, or without comments; with lyrics when
// dy and fontSize are given.
std::string songOutput(bool comments, const std::string& dy = "", const std::string& fontSize = "") {
    const auto lyric = [&](const std::string& syllable) {
        return dy.empty() ? ""
                          : "\\lyrics<\"" + syllable + "\", dy=" + dy + "hs, fsize=" + fontSize + "pt>( ";
    };
    const std::string close = dy.empty() ? "" : ") ";
    const std::string measure4 = comments ? "(* M.4 *) " : "";
    return (comments ? headerComment() : "") +
           "{[ \\staff<1> \\beamsOff \\stemsUp \\key<\"G\"> \\meter<\"6/8\"> \\beam(" + lyric("Sing") +
           "g1/8 " + close + lyric("a") + "a1/8 " + close + lyric("song") + "b1/8 " + close +
           ") \\beam(\\beam(" + lyric("of") + "d2/8 " + close + ") \\beam({c2/8,e2/8} " + lyric("joy") +
           "f#2/8 " + close +
           ")) | \\tieBegin:67 g1*3/8 g1/8 \\tieEnd:67 \\grace(a1/16 ) b1/4 | \\key<\"E&\"> \\meter<\"2/4\"> "
           "\\beam(e&1/12 f1/12 g1/12 ) _/4 | \r\n" +
           measure4 + lyric("end") + "{e&1/2,g1/2,b&1/2} " + close +
           "],\r\n\r\n"
           "[ \\staff<1> \\beamsOff \\stemsDown \\key<\"G\"> \\meter<\"6/8\"> d1*3/4 | empty*6/8 | "
           "\\key<\"E&\"> \\meter<\"2/4\"> empty*2/4 | \r\n" +
           measure4 +
           "b&0/4 c1/4 ],\r\n\r\n"
           "[ \\staff<2> \\beamsOff \\stemsUp \\key<\"G\"> \\meter<\"6/8\"> b0*3/8 g0*3/8 | _*3/4 | "
           "\\key<\"E&\"> "
           "\\meter<\"2/4\"> c0/4 d0/4 | \r\n" +
           measure4 +
           "e&0/2 ],\r\n\r\n"
           "[ \\staff<2> \\beamsOff \\stemsDown \\key<\"G\"> \\meter<\"6/8\"> d0*3/8 empty*3/8 | empty*6/8 | "
           "\\key<\"E&\"> \\meter<\"2/4\"> empty*2/4 | \r\n" +
           measure4 + "empty*2/4 ]}";
}

// The options dialog as the host shows it, with "x" or " " in the boxes of comments and lyrics and
// the default marks in the others.
std::string optionsDialogShown(const char* comments, const char* lyrics) {
    // Font size 12 and dy 0 are fixed here, so a comparison with this text also proves that values
    // given for an earlier export were not remembered. The numbers before the controls are the
    // ones an interactive user types.
    return std::string("== Export to GUIDO Music Notation ==\n"
                       " 4 [x] Export beaming           1 <OK>\n"
                       " 5 [") +
           comments +
           "] Comments                 2 <Cancel>\n"
           " 6 [x] Staff numbers and bars\n"
           " 8 [x] Additional line breaks\n"
           " 9 [" +
           lyrics +
           "] Lyrics\n"
           "     font size 10 [12    ] pt dy 11 [0      ] hs\n"
           " 7 [ ] Debug Info               3 <About...>\n";
}

// Gives each test an emptied folder of its own and runs the host there as a child process, so that
// a test can compare exit status, both output streams and the files left behind. In the tests
// below, status 0 means that all exports were written, 1 that one was cancelled, and 2 that
// something was refused or failed. The folder is the child's working directory and also takes its
// captured output, which is why writtenFiles() skips .txt files.
class HostEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's own name is the last part of the path, so tests of this suite don't meet in
        // one folder.
        folder = fs::path(KELVANE_TEST_HOST_OUTPUT_DIR) / "end-to-end" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Files of an earlier run must go first: they would show up in writtenFiles(), and the
        // host refuses to replace an existing file without --force. Nothing is removed after a
        // test, so its files can still be looked at.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // Runs kelvane-host with arguments in the test's folder, input on its standard input.
    Finished host(const std::vector<std::string>& arguments, const std::string& input = "") {
        // The program comes first, since run() takes words[0] as what to start.
        std::vector<std::string> words = {KELVANE_TEST_HOST_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return run(words, input);
    }

    // Runs kelvane-host with its files kept below blocks blocks (ulimit -f); a write beyond that
    // fails when the limit signal is ignored, otherwise the signal ends the process.
    Finished limitedHost(int blocks, bool ignoreSignal, const std::vector<std::string>& arguments) {
        // The shell sets the limit and then becomes the host through exec, so status and signal
        // are the host's own. The host's path is "$0" and its arguments are "$@", which keeps
        // paths with spaces whole. A signal ignored by trap '' stays ignored across exec, and a
        // write over the limit then returns an error instead of ending the process.
        std::vector<std::string> words = {"/bin/sh", "-c",
                                          "ulimit -f " + std::to_string(blocks) +
                                              (ignoreSignal ? "; trap '' XFSZ" : "") + "; exec \"$0\" \"$@\"",
                                          KELVANE_TEST_HOST_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return run(words);
    }

    // Runs the program words[0] with the arguments words[1...] in the test's folder, which keeps what
    // it printed.
    Finished run(const std::vector<std::string>& words, const std::string& input = "") {
        testsupport::RunSettings settings;
        // Relative paths in arguments count from here, so "-o full.gmn" lands in the test's folder
        // and is reported with the full path.
        settings.folder = folder;
        settings.input = input;
        settings.captureFolder = folder;
        return testsupport::runProgram(words, settings);
    }

    // The GUIDO files the test wrote, besides the host's captured output.
    std::vector<std::string> writtenFiles() const {
        std::vector<std::string> names;
        // The listing does not go into subfolders: a folder counts as one name, as "scores" does
        // in the test of the proposed name. Scores that a test puts directly in the folder are
        // listed too, so it must remove them before it expects an empty result.
        for (const auto& file : fs::directory_iterator(folder)) {
            if (file.path().extension() != ".txt") {
                names.push_back(file.path().filename().string());
            }
        }
        // A directory is listed in no particular order, and the tests compare with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

// An export that succeeds says nothing; --verbose names it.
TEST_F(HostEndToEnd, ExampleScoreGivesTheExampleFileByteForByte) {
    const Finished run = host({examples + "/example.json", "--output", path("example.gmn")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    const std::string written = testsupport::readFile(folder / "example.gmn");
    EXPECT_EQ(written, exampleOutput()) << testsupport::lineDiff(exampleOutput(), written);
    const Finished verbose = host({"-v", examples + "/example.json", "--output", path("example.gmn")});
    EXPECT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(verbose.err, "");
    EXPECT_EQ(verbose.out,
              "kelvane-host: exported " + examples + "/example.json to " + path("example.gmn") + "\n");
}

TEST_F(HostEndToEnd, WithoutAnOutputPathTheProposedNameIsTakenBesideTheScore) {
    fs::create_directories(folder / "scores");
    // Two dots in the name show that the last extension alone is exchanged: Song.MUS.json becomes
    // Song.MUS.gmn. The subfolder tells "beside the score" apart from the working directory.
    fs::copy_file(examples + "/example.json", folder / "scores" / "Song.MUS.json");
    const Finished run = host({"scores/Song.MUS.json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(writtenFiles(), (std::vector<std::string>{"scores"}));
    EXPECT_EQ(testsupport::readFile(folder / "scores" / "Song.MUS.gmn"), exampleOutput());
}

TEST_F(HostEndToEnd, TwoExportsInOneProcessRememberTheOptionsButNotTheLyricTexts) {
    const Finished run = host({"--verbose", examples + "/song.json", "--show-dialog", "--no-comments",
                               "--no-lyrics", "--font-size", "20", "--dy", "-3", "-o", path("first.gmn"),
                               "--then", "--show-dialog", "--lyrics", "-o", path("second.gmn")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, optionsDialogShown("x", "x") + "kelvane-host: exported " + examples +
                           "/song.json to " + path("first.gmn") + "\n" + optionsDialogShown(" ", " ") +
                           "kelvane-host: exported " + examples + "/song.json to " + path("second.gmn") +
                           "\n");
    const std::string first = testsupport::readFile(folder / "first.gmn");
    const std::string second = testsupport::readFile(folder / "second.gmn");
    EXPECT_EQ(first, songOutput(false)) << testsupport::lineDiff(songOutput(false), first);
    EXPECT_EQ(second, songOutput(false, "0", "12"))
        << testsupport::lineDiff(songOutput(false, "0", "12"), second);
}

TEST_F(HostEndToEnd, CancelledDialogLeavesTheRememberedOptions) {
    const Finished run = host({examples + "/example.json", "--no-comments", "-o", path("first.gmn"), "--then",
                               "--no-staff-numbers", "--cancel", "-o", path("cancelled.gmn"), "--then",
                               "--show-dialog", "-o", path("third.gmn"), "-v"});
    EXPECT_EQ(run.status, 1) << "one export was cancelled\n" << run.err;
    EXPECT_EQ(writtenFiles(), (std::vector<std::string>{"first.gmn", "third.gmn"}));
    EXPECT_EQ(run.out, "kelvane-host: exported " + examples + "/example.json to " + path("first.gmn") + "\n" +
                           optionsDialogShown(" ", "x") + "kelvane-host: exported " + examples +
                           "/example.json to " + path("third.gmn") + "\n");
    EXPECT_EQ(testsupport::readFile(folder / "third.gmn"), testsupport::readFile(folder / "first.gmn"));
}

TEST_F(HostEndToEnd, LyricTextsGoIntoTheLyricsTags) {
    const Finished run =
        host({examples + "/song.json", "--font-size", "14", "--dy", "-2.5", "-o", path("song.gmn")});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string written = testsupport::readFile(folder / "song.gmn");
    EXPECT_EQ(written, songOutput(true, "-2.5", "14"))
        << testsupport::lineDiff(songOutput(true, "-2.5", "14"), written);
}

TEST_F(HostEndToEnd, EveryOptionVariantIsWritten) {
    // Every box is set in every export, since each dialog opens with the options of the one before.
    const std::vector<std::string> variants[] = {
        {"--no-beaming", "--no-comments", "--no-staff-numbers", "--no-debug-info", "--no-line-breaks",
         "--no-lyrics"},
        {"--beaming", "--comments", "--staff-numbers", "--debug-info", "--line-breaks", "--lyrics"},
        {"--beaming", "--no-comments", "--staff-numbers", "--no-debug-info", "--no-line-breaks", "--lyrics"},
        {"--no-beaming", "--comments", "--no-staff-numbers", "--debug-info", "--line-breaks", "--no-lyrics"},
    };
    std::vector<std::string> arguments;
    for (std::size_t index = 0; index < std::size(variants); ++index) {
        for (const char* score : {"song", "example"}) {
            arguments.insert(arguments.end(),
                             {examples + "/" + score + ".json", "-o",
                              path(std::string(score) + "-" + std::to_string(index) + ".gmn")});
            arguments.insert(arguments.end(), variants[index].begin(), variants[index].end());
            arguments.push_back("--then");
        }
    }
    arguments.pop_back();
    const Finished run = host(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(writtenFiles().size(), 8u);
    const std::string debug = testsupport::readFile(folder / "example-1.gmn");
    std::string debugHeader = headerComment();
    debugHeader.insert(debugHeader.size() - 2,
                       "(* Option code for export is: 127                           *)\r\n");
    const std::string debugOutput =
        debugHeader +
        "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> \r\n"
        "(* EXENTRY: dura 1024 ef 40000000 xef 0 numNotes 1 elldur 0 actdur 1024 *) \r\n"
        "(* EXNOTE: tcd 0 alteration 0 noteID 1 flag 0 *) c1/4 \r\n"
        "(* EXENTRY: dura 512 ef 40000800 xef 0 numNotes 1 elldur 1024 actdur 512 *) \\beam(\r\n"
        "(* EXNOTE: tcd 1 alteration 0 noteID 1 flag 0 *) d1/8 \r\n"
        "(* EXENTRY: dura 512 ef 40000000 xef 0 numNotes 1 elldur 1536 actdur 512 *) \r\n"
        "(* EXNOTE: tcd 2 alteration 0 noteID 1 flag 0 *) e1/8 \r\n"
        "(* EXENTRY: dura 2048 ef 40000000 xef 0 numNotes 3 elldur 2048 actdur 2048 *) ) {\r\n"
        "(* EXNOTE: tcd 0 alteration 0 noteID 1 flag 0 *) c1/2,\r\n"
        "(* EXNOTE: tcd 2 alteration 0 noteID 2 flag 0 *) e1/2,\r\n"
        "(* EXNOTE: tcd 4 alteration 0 noteID 3 flag 0 *) g1/2} | \r\n"
        "(* EXENTRY: dura 512 ef 40000000 xef 0 numNotes 1 elldur 0 actdur 0 *) \\grace(\r\n"
        "(* EXNOTE: tcd 1 alteration 0 noteID 1 flag 0 *) d1/8 \r\n"
        "(* EXENTRY: dura 1024 ef 40000000 xef 0 numNotes 1 elldur 0 actdur 1024 *) ) \r\n"
        "(* EXNOTE: tcd 0 alteration 0 noteID 1 flag 40000000 *) \\tieBegin:60 c1/4 \r\n"
        "(* EXENTRY: dura 1024 ef 40000000 xef 0 numNotes 1 elldur 1024 actdur 1024 *) \r\n"
        "(* EXNOTE: tcd 0 alteration 0 noteID 1 flag 20000000 *) c1/4 \\tieEnd:60 _/2 | \\meter<\"3/4\"> "
        "_*3/4 | "
        "\r\n"
        "(* M.4 *) \r\n"
        "(* EXENTRY: dura 3072 ef 40000000 xef 0 numNotes 1 elldur 0 actdur 3072 *) \r\n"
        "(* EXNOTE: tcd 0 alteration 0 noteID 1 flag 0 *) c1*3/4 ]}";
    EXPECT_EQ(debug, debugOutput) << testsupport::lineDiff(debugOutput, debug);
    const std::string plain = testsupport::readFile(folder / "example-0.gmn");
    EXPECT_EQ(plain, "{[ \\key<\"C\"> \\meter<\"4/4\"> c1/4 d1/8 e1/8 {c1/2,e1/2,g1/2} \\grace(d1/8 ) "
                     "\\tieBegin:60 c1/4 c1/4 \\tieEnd:60 _/2 \\meter<\"3/4\"> _*3/4 c1*3/4 ]}");
}

TEST_F(HostEndToEnd, CancelWritesNoFileAndExitsWithOne) {
    // Both ways to cancel use the same output path, so a file left by either would be found after
    // the loop. A cancel is reported by the status alone, with nothing on either stream.
    for (const char* cancel : {"--cancel", "--cancel-save"}) {
        const Finished run = host({examples + "/example.json", cancel, "-o", path("never.gmn")});
        EXPECT_EQ(run.status, 1) << cancel << "\n" << run.err;
        EXPECT_EQ(run.out, "") << cancel;
        EXPECT_EQ(run.err, "") << cancel;
    }
    EXPECT_TRUE(writtenFiles().empty());
}

TEST_F(HostEndToEnd, InteractiveUserAnswersBothDialogsInTheTerminal) {
    const Finished run =
        host({examples + "/example.json", "--interactive", "-v"}, "9\n5\n1\n" + path("typed") + "\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Lyrics (9) and comments (5) are clicked, then OK (1); the proposed name is offered.
    const std::string prompt =
        "Number of a control (a box or button is clicked, a field asks for its text): ";
    EXPECT_EQ(run.out, "Plug-ins > Export to GUIDO... on " + examples + "/example.json\n" +
                           optionsDialogShown("x", "x") + prompt + optionsDialogShown("x", " ") + prompt +
                           optionsDialogShown(" ", " ") + prompt +
                           "== Export to GUIDO Music Notation ==\n"
                           "File name (save as type *.gmn) [example.gmn], empty line takes it, end of input "
                           "cancels: kelvane-host: exported " +
                           examples + "/example.json to " + path("typed.gmn") + "\n");
    EXPECT_EQ(writtenFiles(), (std::vector<std::string>{"typed.gmn"}));
    EXPECT_EQ(testsupport::readFile(folder / "typed.gmn"), exampleOutput(false))
        << "comments and lyrics were switched off";
}

TEST_F(HostEndToEnd, AboutBoxShowsTheVersion) {
    // The About box does not end the options dialog, so --cancel is needed to finish without an
    // export; that is where status 1 comes from. The text of the box goes to standard error.
    const Finished run = host({examples + "/example.json", "--about", "--cancel"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("kelvane-host: message box \"About Export to GUIDO Music Notation\":\n"
                                   "  Version  0.9.\n"
                                   "  Written by the kelvane developers.\n"
                                   "  More at ") +
                           KELVANE_WEB_ADDRESS + "\n");
}

TEST_F(HostEndToEnd, SaveDialogRefusalsAreBadInput) {
    const Finished missing = host({examples + "/example.json", "-o", path("missing/x.gmn")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "kelvane-host: " + examples + "/example.json: cannot save: the folder \"" +
                               path("missing") + "\" does not exist\n");
    EXPECT_EQ(writtenFiles(), std::vector<std::string>{});
}

// A path of the command line is replaced as every converter replaces the output it is told to
// write; --force is for the question of the interactive dialog.
TEST_F(HostEndToEnd, AnExistingFileIsReplaced) {
    for (const bool force : {false, true}) {
        std::ofstream(folder / "exists.gmn") << "old";
        std::vector<std::string> arguments = {examples + "/example.json", "-o", path("exists.gmn")};
        if (force) {
            arguments.push_back("--force");
        }
        const Finished replaced = host(arguments);
        EXPECT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(replaced.err, "");
        EXPECT_EQ(testsupport::readFile(folder / "exists.gmn"), exampleOutput());
    }
    EXPECT_EQ(writtenFiles(), std::vector<std::string>{"exists.gmn"});
}

// A score of count measures in 4/4, each with a whole note c1, for outputs of some kilobytes.
std::string longScore(int count) {
    // Each measure adds one object to "measures" and one array to the single layer, joined by
    // commas, so both lists have count elements. For count 2 the measures are {"meter": "4/4"},
    // {"meter": "4/4"}.
    std::string measures;
    std::string notes;
    for (int measure = 0; measure < count; ++measure) {
        measures += std::string(measure == 0 ? "" : ", ") + R"({"meter": "4/4"})";
        notes += std::string(measure == 0 ? "" : ", ") + R"([{"notes": ["c1"], "duration": "1"}])";
    }
    return R"({"measures": [)" + measures + R"(], "staves": [{"layers": [[)" + notes + "]]}]}";
}

// One row of the table in OutputTargets. prepare and check may be null, and err is compared just
// when status is not 0.
struct OutputCase {
    // More than a label: a name containing "size limit" makes the test run the host under a file
    // size limit.
    const char* name;
    std::function<void(const fs::path& folder)> prepare;
    std::vector<std::string> options; // after the score file
    int status;
    std::string err; // with SCORE for the score file's path and FOLDER for the test's folder
    std::function<void(const fs::path& folder, const Finished& run)> check;
};

// Replaces all occurrences of from, which must not be empty: an empty text is found at any
// position, so the loop would never end.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. If it began again at the start, a replacement
    // that contains from itself, such as a path with "SCORE" in it, would be replaced without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(HostEndToEnd, OutputTargets) {
    const std::string box = " (error box \"Error\": Couldn't open file for writing.)\n";
    const auto oldFileKept = [](const fs::path& in, const Finished&) {
        EXPECT_EQ(testsupport::readFile(in / "old.gmn"), "old");
    };
    const OutputCase cases[] = {
        // A device is reached through a link in the test's folder, so that a host that replaced it
        // would replace only the link.
        {"full disk",
         [](const fs::path& in) { fs::create_symlink("/dev/full", in / "full.gmn"); },
         {"-o", "full.gmn"},
         2,
         "kelvane-host: SCORE: cannot write FOLDER/full.gmn: No space left on device" + box,
         [](const fs::path& in, const Finished&) { EXPECT_TRUE(fs::is_symlink(in / "full.gmn")); }},
        {"output is the score",
         nullptr,
         {"-o", "SCORE", "--force"},
         2,
         "kelvane-host: SCORE: cannot save: \"SCORE\" is the score file itself\n",
         [](const fs::path& in, const Finished&) {
             EXPECT_EQ(testsupport::readFile(in / "score.json"), longScore(200));
         }},
        {"link to a regular file",
         [](const fs::path& in) {
             std::ofstream(in / "old.gmn") << "old";
             fs::create_symlink("old.gmn", in / "link.gmn");
         },
         {"-o", "link.gmn", "--force"},
         0,
         "",
         [](const fs::path& in, const Finished&) {
             EXPECT_TRUE(fs::is_symlink(in / "link.gmn")) << "the link stays";
             EXPECT_EQ(testsupport::readFile(in / "old.gmn").rfind("(* Created by", 0), 0u)
                 << "its target is replaced";
         }},
        // /dev/stdout is reached through a link, so that a host that replaced it would replace only
        // the link; standard output is a file here, which must not be replaced either.
        {"link to standard output",
         [](const fs::path& in) { fs::create_symlink("/dev/stdout", in / "out"); },
         {"--no-comments", "-o", "out"},
         0,
         "",
         [](const fs::path& in, const Finished& run) {
             EXPECT_EQ(run.out.rfind("{[ \\staff<1> \\beamsOff", 0), 0u) << run.out;
             EXPECT_TRUE(fs::is_symlink(in / "out"));
         }},
        {"standard output",
         nullptr,
         {"--no-comments", "-o", "-"},
         0,
         "",
         [](const fs::path&, const Finished& run) {
             EXPECT_EQ(run.out.rfind("{[ \\staff<1> \\beamsOff", 0), 0u) << run.out;
         }},
        {"existing folder",
         [](const fs::path& in) { fs::create_directories(in / "out"); },
         {"-o", "out"},
         0,
         "",
         [](const fs::path& in, const Finished&) {
             EXPECT_TRUE(fs::is_regular_file(in / "out" / "score.gmn"));
         }},
        {"socket that cannot be opened",
         [](const fs::path& in) {
             const int unixSocket = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, (in / "socket").c_str(), sizeof address.sun_path - 1);
             bind(unixSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
             close(unixSocket);
         },
         {"-o", "socket"},
         2,
         "kelvane-host: SCORE: cannot write FOLDER/socket: No such device or address" + box,
         nullptr},
        {"old file over the size limit",
         [](const fs::path& in) { std::ofstream(in / "old.gmn") << "old"; },
         {"-o", "old.gmn", "--force"},
         2,
         "kelvane-host: SCORE: cannot write FOLDER/old.gmn: File too large" + box,
         oldFileKept},
    };
    std::ofstream(folder / "score.json") << longScore(200);
    const std::string score = path("score.json");
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare) {
            c.prepare(folder);
        }
        std::vector<std::string> arguments = {score};
        for (const std::string& option : c.options) {
            arguments.push_back(option == "SCORE" ? score : option);
        }
        const bool limited = std::string(c.name).find("size limit") != std::string::npos;
        const Finished run = limited ? limitedHost(1, true, arguments) : host(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status != 0) {
            EXPECT_EQ(run.err, replaced(replaced(c.err, "SCORE", score), "FOLDER", folder.string()));
        }
        if (c.check) {
            c.check(folder, run);
        }
        for (const auto& file : fs::directory_iterator(folder)) {
            EXPECT_NE(file.path().filename().string().rfind(".", 0), 0u)
                << "temporary file left: " << file.path();
        }
        for (const auto& file : fs::directory_iterator(folder)) {
            if (file.path().filename() != "score.json" && file.path().extension() != ".txt") {
                fs::remove_all(file.path());
            }
        }
    }
}

struct ConventionCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string out;
    std::string err;
};

// The conventions the host shares with the other programs: several score files (or a stray word)
// and how to export them, "-" as standard input (and then standard output), quiet success, -q and
// -v, and messages that give the reason with control characters of names escaped.
TEST_F(HostEndToEnd, TheConventionsOfEveryProgram) {
    const std::string example = examples + "/example.json";
    const std::string warned = std::string(KELVANE_TEST_HOST_MUSICXML_DIR) + "/chords-ties.musicxml";
    const std::string warning =
        "kelvane-host: " + warned + ": left out what the plug-in cannot write (how many): fermatas 1\n";
    const std::string seeHelp = "\nRun kelvane-host --help for the options.\n";
    fs::create_directories(folder / "scores");
    const ConventionCase cases[] = {
        {"several score files",
         {"a.json", "b.json"},
         "",
         2,
         "",
         "kelvane-host: two score files in one export (a.json, b.json); separate exports with --then" +
             seeHelp},
        {"a stray word",
         {"bogus", example},
         "",
         2,
         "",
         "kelvane-host: two score files in one export (bogus, " + example +
             "); separate exports with --then" + seeHelp},
        {"standard input to standard output", {"-"}, testsupport::readFile(example), 0, exampleOutput(), ""},
        {"standard input to a file",
         {"-", "-o", path("from-input.gmn"), "-v"},
         testsupport::readFile(example),
         0,
         "kelvane-host: exported standard input to " + path("from-input.gmn") + "\n",
         ""},
        {"warnings are shown", {warned, "-o", path("warned.gmn")}, "", 0, "", warning},
        {"--quiet leaves them out", {"-q", warned, "-o", path("warned.gmn")}, "", 0, "", ""},
        {"--quiet and --verbose",
         {"-q", "-v", example},
         "",
         2,
         "",
         "kelvane-host: --quiet and --verbose cannot be used together" + seeHelp},
        {"a score file that does not exist",
         {"missing.json"},
         "",
         2,
         "",
         "kelvane-host: missing.json: cannot read the score file: No such file or directory\n"},
        {"a folder as the score file",
         {"scores"},
         "",
         2,
         "",
         "kelvane-host: scores: cannot read the score file: Is a directory\n"},
        {"control characters of a name",
         {"a\x1b[31m\nb.json"},
         "",
         2,
         "",
         "kelvane-host: a\\x1B[31m\\x0Ab.json: cannot read the score file: No such file or directory\n"},
        {"a missing output folder",
         {example, "-o", "missing/x.gmn"},
         "",
         2,
         "",
         "kelvane-host: " + example + ": cannot save: the folder \"" + path("missing") +
             "\" does not exist\n"},
    };
    for (const ConventionCase& c : cases) {
        const Finished run = host(c.arguments, c.input);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
    }
    EXPECT_EQ(testsupport::readFile(folder / "from-input.gmn"), exampleOutput());
    EXPECT_EQ(writtenFiles(), (std::vector<std::string>{"from-input.gmn", "scores", "warned.gmn"}));
}

// A stop by SIGTERM or SIGINT ends the host as the signal does, with no temporary file left and the
// old file as it was. The host is stopped while its temporary file exists: a file size limit makes
// the plug-in's writes fail, and the error box of the interactive export waits for its answer.
TEST_F(HostEndToEnd, AStopBySignalLeavesNoTemporaryFile) {
    std::ofstream(folder / "long.json") << longScore(400);
    ASSERT_EQ(mkfifo(path("answers").c_str(), 0600), 0);
    for (const int signal : {SIGTERM, SIGINT}) {
        std::ofstream(folder / "old.txt") << "old";
        // OK in the options dialog, the offered path in the save dialog, then the answers stay open
        // until the host has gone. The host replaces the shell, so that the watcher knows its process
        // and the signal is not one that the shell ignores for a background job.
        const std::string script =
            "(printf '1\\n\\n'; while kill -0 $$ 2>/dev/null; do sleep 0.05; done) >answers & "
            "(for i in $(seq 1000); do ls -a | grep -q '^[.]old[.]txt[.]' && break; sleep 0.01; done; kill "
            "-" +
            std::to_string(signal) + " $$) & ulimit -f 2; trap '' XFSZ; exec \"$0\" \"$@\" <answers";
        const Finished stopped = run({"/bin/sh", "-c", script, KELVANE_TEST_HOST_PROGRAM, path("long.json"),
                                      "-o", path("old.txt"), "--force", "--interactive"});
        EXPECT_EQ(stopped.signal, signal) << stopped.out << stopped.err;
        EXPECT_EQ(testsupport::readFile(folder / "old.txt"), "old");
        EXPECT_EQ(writtenFiles(), (std::vector<std::string>{"answers", "long.json"}));
    }
}

// Under every limit of memory the host ends with a message that names the score file, or exports:
// never an abort.
TEST_F(HostEndToEnd, RunningOutOfMemoryIsAFailureWithItsReason) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
#endif
    std::string measures = R"({"meter": "4/4"})";
    std::string notes;
    // Below the largest JSON score file the host reads.
    for (int measure = 0; measure < 9000; ++measure) {
        measures += measure == 0 ? "" : ", {}";
        notes += std::string(measure == 0 ? "" : ", ") + "[" +
                 std::string(R"({"notes": ["c1", "e1"], "duration": "1/4"}, )") +
                 R"({"notes": ["c1"], "duration": "1/4"}, {"notes": ["g1"], "duration": "1/2"}])";
    }
    std::ofstream(folder / "huge.json")
        << R"({"measures": [)" + measures + R"(], "staves": [{"layers": [[)" + notes + "]]}]}";
    const std::regex reason("kelvane-host: " + path("huge.json") +
                            ": (out of memory( while reading the score file)?|no memory below 4 GiB for the "
                            "score's records)\n");
    int outOfMemory = 0;
    for (const int kibibytes : {15000, 20000, 30000, 40000, 60000}) {
        const Finished run =
            this->run({"/bin/sh", "-c", "ulimit -v " + std::to_string(kibibytes) + "; exec \"$0\" \"$@\"",
                       KELVANE_TEST_HOST_PROGRAM, path("huge.json"), "-o", path("huge.txt")});
        ASSERT_TRUE(run.status == 0 || run.status == 2)
            << kibibytes << ": " << run.status << " " << run.signal << "\n"
            << run.err;
        if (run.status == 2) {
            EXPECT_TRUE(std::regex_match(run.err, reason)) << kibibytes << ": " << run.err;
            ++outOfMemory;
        }
    }
    EXPECT_GT(outOfMemory, 0) << "no limit made an allocation fail";
}

TEST_F(HostEndToEnd, StandardOutputCarriesTheGuidoTextAlone) {
    const Finished run = host({examples + "/example.json", "-o", "-", "-v"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, exampleOutput());
    EXPECT_EQ(run.err, "kelvane-host: exported " + examples + "/example.json to standard output\n");
    EXPECT_TRUE(writtenFiles().empty());
}

TEST_F(HostEndToEnd, FifoIsWrittenIntoNotReplaced) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    // Opening a fifo for writing waits until someone opens it for reading, so the reader must be
    // there before the host starts.
    testsupport::FifoReader reader(folder / "fifo");
    const Finished run = host({examples + "/example.json", "-o", path("fifo")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(reader.text(), exampleOutput());
    // A host that wrote a temporary file and renamed it over the output would leave a regular file
    // here. No --force is needed, since nothing is replaced.
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
}

TEST_F(HostEndToEnd, KilledWhileWritingLeavesTheOldFileAndItsTemporaryFileBlocksNothing) {
    std::ofstream(folder / "score.json") << longScore(400);
    std::ofstream(folder / "old.gmn") << "old";
    const std::vector<std::string> arguments = {path("score.json"), "-o", path("old.gmn"), "--force"};
    // The file size limit ends the host with its signal at the first write that crosses it, after
    // the writes before it went through.
    const Finished killed = limitedHost(1, false, arguments);
    // A process ended by a signal has no exit status of its own, so the signal is what shows that
    // the limit stopped it.
    EXPECT_EQ(killed.signal, SIGXFSZ) << killed.err;
    EXPECT_EQ(testsupport::readFile(folder / "old.gmn"), "old");
    std::vector<fs::path> temporaries;
    for (const auto& file : fs::directory_iterator(folder)) {
        // The temporary file lies beside the output and is named after it, with a dot in front and
        // more behind: .old.gmn. and a suffix.
        if (file.path().filename().string().rfind(".old.gmn.", 0) == 0) {
            temporaries.push_back(file.path());
        }
    }
    // ASSERT ends the test here on a wrong count, since the next line reads the first element.
    ASSERT_EQ(temporaries.size(), 1u) << "the killed host leaves its temporary file";
    const std::string partial = testsupport::readFile(temporaries[0]);
    // Some text must be there already; an empty file would mean that the host was stopped before
    // writing, not in the middle of it.
    EXPECT_FALSE(partial.empty());

    // The same command without the limit must succeed although the stale temporary file is still
    // in the folder.
    const Finished again = host(arguments);
    EXPECT_EQ(again.status, 0) << again.err;
    const std::string written = testsupport::readFile(folder / "old.gmn");
    EXPECT_GT(written.size(), 4096u);
    // Both runs export the same score, so the interrupted text has to be the beginning of the
    // complete one.
    EXPECT_EQ(written.rfind(partial, 0), 0u) << "the stale temporary held the start of the same text";
}

TEST_F(HostEndToEnd, VersionAndHelp) {
    const Finished version = host({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("kelvane-host ") + KELVANE_HOST_VERSION + "\n");
    const Finished help = host({"--help"});
    EXPECT_EQ(help.status, 0);
    // The help text is free to change apart from these headings. The \n in front requires them to
    // stand at the start of a line.
    EXPECT_NE(help.out.find("\nExamples:\n"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\nExit status:"), std::string::npos) << help.out;
}

// One malformed score and the message it must give. All but the JSON syntax error name the place
// by its path in the document.
struct BadScore {
    const char* name;
    const char* text;
    const char* error; // after "kelvane-host: PATH: "
};

TEST_F(HostEndToEnd, MalformedScoreFilesAreRefusedAndNothingIsWritten) {
    // A path such as /staves/0/layers/0/0/0/notes/1 counts from 0 through staff, layer, measure,
    // entry and note, so it points at the second note, "x1". In the first row the second line is a
    // space, "staves": and [, which fill columns 1 to 12, so the stray } is at column 13.
    const BadScore scores[] = {
        {"bad-json", "{\"measures\": [{\"meter\": \"4/4\"}],\n \"staves\": [}\n",
         "not valid JSON: line 2, column 13: syntax error while parsing value - unexpected '}'; expected "
         "'[', '{', "
         "or a literal"},
        {"unknown-pitch",
         R"({"measures": [{"meter": "4/4"}], "staves": [{"layers": [[[{"notes": ["c1", "x1"], "duration": "1/4"}]]]}]})",
         "at /staves/0/layers/0/0/0/notes/1: unknown pitch \"x1\", expected a letter a-g, sharps \"#\" or "
         "flats \"&\" "
         "and an octave, such as \"c1\", \"f#0\" or \"b&-1\""},
        {"negative-duration",
         R"({"measures": [{"meter": "4/4"}], "staves": [{"layers": [[[{"notes": ["c1"], "duration": "-1/4"}]]]}]})",
         "at /staves/0/layers/0/0/0/duration: negative duration \"-1/4\""},
        {"missing-duration",
         R"({"measures": [{"meter": "4/4"}], "staves": [{"layers": [[[{"notes": ["c1"]}]]]}]})",
         "at /staves/0/layers/0/0/0: missing field \"duration\""},
        {"missing-meter", R"({"measures": [{"key": "G"}], "staves": []})",
         "at /measures/0: missing field \"meter\""},
        {"missing-staves", R"({"measures": []})", "at the top level: missing field \"staves\""},
    };
    for (const BadScore& score : scores) {
        const std::string file = path(std::string(score.name) + ".json");
        std::ofstream(file) << score.text;
        // The good export first: a bad score anywhere stops the host before anything is written.
        const Finished run = host({examples + "/example.json", "-o", path("good.gmn"), "--then", file, "-o",
                                   path(std::string(score.name) + ".gmn")});
        EXPECT_EQ(run.status, 2) << score.name;
        // The message names the bad score, although it comes second on the command line.
        EXPECT_EQ(run.err, "kelvane-host: " + file + ": " + score.error + "\n") << score.name;
        EXPECT_EQ(run.out, "") << score.name;
        // The score lies in the test's folder and would otherwise be listed by writtenFiles()
        // after the loop, where the list must be empty to show that good.gmn was never written.
        fs::remove(file);
    }
    EXPECT_TRUE(writtenFiles().empty());
}

TEST_F(HostEndToEnd, UnusableCommandLinesAndPlugInFiles) {
    const Finished unknown = host({"--bogus", examples + "/example.json"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err,
              "kelvane-host: unknown option --bogus\nRun kelvane-host --help for the options.\n");
    const Finished missing = host({"--plugin", path("none.fxt"), examples + "/example.json"});
    EXPECT_EQ(missing.status, 2);
    // Just the beginning is compared, because the reason that may follow can differ from system to
    // system.
    EXPECT_EQ(missing.err.rfind("kelvane-host: cannot load the plug-in: " + path("none.fxt"), 0), 0u)
        << missing.err;
    const Finished notPlugIn =
        host({"--plugin", "/lib/x86_64-linux-gnu/libm.so.6", examples + "/example.json"});
    EXPECT_EQ(notPlugIn.status, 2);
    EXPECT_EQ(notPlugIn.err, "kelvane-host: /lib/x86_64-linux-gnu/libm.so.6: the plug-in does not export "
                             "FinaleExtensionEnumerate\n");
    const Finished help = host({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: kelvane-host [--plugin FILE] EXPORT [--then EXPORT]...\n", 0), 0u);
    EXPECT_TRUE(writtenFiles().empty());
}

} // namespace
} // namespace kelvane::host
