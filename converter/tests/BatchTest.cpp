#include "TestSupport.h"
#include "pipeline/MultiPartFile.h"

#include "testsupport/ProgramRun.h"
#include "testsupport/SharedData.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vostrel::cli {
namespace {

using namespace test;

namespace fs = std::filesystem;

const fs::path outputRoot = VOSTREL_TEST_BATCH_OUTPUT_DIR;
const std::string okRow = "ok      ";
const std::string noMusicRow = "no music  ";

// The runs of this program work under outputRoot, which starts empty; converted.list names every GUIDO
// file that a run reported as written, for the GUIDO engine's check that follows this program.
class OutputFolder : public ::testing::Environment {
public:
    void SetUp() override {
        fs::remove_all(outputRoot);
        fs::create_directories(outputRoot);
        std::ofstream list(outputRoot / "converted.list");
    }
};
::testing::Environment* const outputFolder = ::testing::AddGlobalTestEnvironment(new OutputFolder);

// Turns each "\n" into "\r\n" without looking at the character before it. The text must therefore
// have plain LF line ends: "a\r\n" would become "a\r\r\n".
std::string crlf(const std::string& text) {
    std::string converted;
    for (char c : text)
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return converted;
}

// Gives a part of fourteen lines: the eleven header lines that museFile puts before the records,
// then three records. The line numbers expected for kScore rest on this length.
std::string part(const std::string& noteLine) {
    return crlf(museFile({"$  K:0   Q:4", noteLine, "/END"}));
}

const std::string singleFile = museFile({"$  K:0   Q:4", "E4     4        q     u"});
const std::string otherSingleFile = museFile({"$  K:0   Q:4", "G4     4        q     u"});
// A blank line after the first attributes line reads as a note without a pitch.
const std::string badFile = museFile({"$  K:0   Q:4", "", "C4     4        q     u"});
const std::string badLog = "ERROR near line 13 column 2:while parsing pitch information";
// How a score names the part badFile; the fixtures' ninth header line stands for the instrument.
const std::string badPart = "part 2 (header line 9)";
// How the program names the problem of badFile in the file, or in a part of a file that starts after
// `linesBefore` lines.
std::string badError(const std::string& file, int linesBefore = 0) {
    return file + ":" + std::to_string(13 + linesBefore) + ":2: while parsing pitch information";
}
// Published like the real scores: parts ending with "/END", separated by "/eof", "//" at the end.
const std::vector<std::string> scoreParts = {part("C4     4        q     u"), crlf(badFile),
                                             part("D4     8        h     d")};
const std::string scoreFile =
    scoreParts[0] + "/eof\r\n" + scoreParts[1] + "/eof\r\n" + scoreParts[2] + "/eof\r\n//\r\n";
// The second part of scoreFile starts on line 16.
constexpr int secondPartLine = 16;

// What the program reported: one line per conversion, the summary's list of failures and counts of
// warnings, and its last line without the time.
struct Report {
    std::vector<std::string> lines;
    std::vector<std::string> failures;
    std::vector<std::string> warnings;
    std::string summary;
};

// Takes the last line off as the summary and walks through the others, adding each to the section
// that is current. A heading switches the section and is itself not stored; the lines before the
// first heading are the conversions. Empty output gives an empty report, which the callers'
// comparisons then reject.
Report reportOf(const std::string& output) {
    Report report;
    std::vector<std::string> lines = splitLines(output);
    if (lines.empty())
        return report;
    // This has to be a copy: pop_back destroys the element, and the text is still needed after the
    // loop.
    const std::string last = lines.back();
    lines.pop_back();
    std::vector<std::string>* section = &report.lines;
    for (const std::string& line : lines) {
        if (line == "failed conversions:")
            section = &report.failures;
        else if (line == "warnings by message:")
            section = &report.warnings;
        else
            section->push_back(line);
    }
    // The time differs from run to run, so only its form is checked and then it is cut off:
    // "files: 1, failed: 0, time: 0.12 s" would leave "files: 1, failed: 0". Without a time the
    // whole line is matched against the pattern and fails, and the summary keeps the whole line.
    const std::size_t time = last.rfind(", time: ");
    EXPECT_TRUE(std::regex_match(last.substr(time == std::string::npos ? 0 : time),
                                 std::regex(R"(, time: \d+\.\d\d s)")))
        << last;
    report.summary = last.substr(0, time);
    return report;
}

// Every file in the folder and its subfolders, by its path below the folder, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    // The map sorts by path, so two folders with equal files compare equal whatever order the
    // directory walk takes. Folders themselves are not entered; an empty subfolder goes unnoticed.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] = readFile(entry.path().string());
    }
    return files;
}

// The names come in byte order, which expected lists have to follow: "Upper.gmn" stands before
// "a.gmn" because capitals sort before small letters, and "score-p01.gmn" before "score.gmn"
// because "-" sorts before ".".
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : filesIn(folder))
        names.push_back(name);
    return names;
}

// Runs the vostrel program in a folder of its own under outputRoot, which stays for the engine check.
class BatchTest : public VostrelTest {
protected:
    using Run = testsupport::ProgramRun;

    void SetUp() override {
        VostrelTest::SetUp();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        work_ = outputRoot / (std::string(test->test_suite_name()) + "." + test->name());
        fs::create_directories(work_);
    }

    // Runs the program with the arguments in the test's folder.
    Run run(const std::vector<std::string>& arguments) {
        std::vector<std::string> words{VOSTREL_TEST_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return runWords(words);
    }

    // Runs the shell script, which calls the program as "$0" "$@" with the arguments.
    Run runInShell(const std::string& script, const std::vector<std::string>& arguments) {
        // With "sh -c", the word after the script becomes "$0" and the rest become "$@". A test
        // can thus put a pipe or a resource limit around the program without quoting its arguments
        // into the script.
        std::vector<std::string> words{"/bin/sh", "-c", script, VOSTREL_TEST_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return runWords(words);
    }

    // The single way from run and runInShell to the child process. The output is captured in the
    // test's own folder, so a test that lists work_ finds stdout.txt and stderr.txt among its
    // files. After the program has ended, the files it reported are entered in converted.list.
    Run runWords(const std::vector<std::string>& words) {
        testsupport::RunSettings settings;
        settings.folder = work_;
        settings.captureFolder = work_;
        const Run result = testsupport::runProgram(words, settings);
        listWritten(result.out);
        return result;
    }

    void listWritten(const std::string& output) const {
        std::ofstream list(outputRoot / "converted.list", std::ios::app);
        for (const std::string& line : splitLines(output)) {
            if (line.rfind(okRow, 0) != 0)
                continue;
            const fs::path written = work_ / line.substr(okRow.size());
            EXPECT_GT(fs::file_size(written), 0u) << line;
            list << written.string() << "\n";
        }
    }

    std::string path(const std::string& name) const { return (work_ / name).string(); }
    std::string file(const std::string& name) const { return readFile(path(name)); }
    // Creates the folders above the file first, so a name such as "in/sub/score.msd" needs no
    // preparation. A test that writes below "out" in this way also makes the output folder exist
    // before the program runs.
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories(fs::path(path(name)).parent_path());
        writeFile(path(name), text);
    }

    // The GUIDO text the library writes for the MuseData text with the options, in a single call.
    static std::string convertedAlone(const std::string& text, const std::vector<std::string>& options) {
        // The conversion works in a temporary folder, so it leaves nothing in work_ that a listing
        // of the test's files would show. The options come first, then the output as option o,
        // then the input. If the conversion fails, the log is printed with the failed expectation.
        TemporaryFolder dir;
        writeFile(dir.file("in.msd"), text);
        std::vector<std::string> arguments = options;
        arguments.push_back("o" + dir.file("out.gmn"));
        arguments.push_back(dir.file("in.msd"));
        EXPECT_EQ(runVostrun(arguments, dir.file("run.log")), 0) << readFile(dir.file("run.log"));
        return readFile(dir.file("out.gmn"));
    }

    fs::path work_;
};

TEST_F(BatchTest, AFolderIsConvertedInSortedOrderAndScoresPartByPart) {
    write("in/a.msd", singleFile);
    write("in/Upper.MSD", otherSingleFile);
    write("in/bad.msd", badFile);
    write("in/sub/score.msd", scoreFile);
    write("in/sub/warned.msd", museFile({"$  K:0   Q:4", "#1", "E4     4        q     u", "#2"}));
    write("in/README.md", "# not MuseData\n");
    write("in/sub/notes.txt", "not MuseData either\n");

    const Run result = run({"--batch", "out", "pt-", "in"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    const Report report = reportOf(result.out);
    const std::string scoreError = badError("in/sub/score.msd", secondPartLine - 1);
    const std::string scoreNotWritten = "in/sub/score.msd: score not written: " + badPart + " failed";
    EXPECT_EQ(report.lines, (std::vector<std::string>{
                                "ok      out/Upper.gmn",
                                "ok      out/a.gmn",
                                "failed  out/bad.gmn  " + badError("in/bad.msd"),
                                "ok      out/sub/score-p01.gmn",
                                "failed  out/sub/score-p02.gmn  " + scoreError,
                                "ok      out/sub/score-p03.gmn",
                                "failed  out/sub/score.gmn  " + scoreNotWritten,
                                "ok      out/sub/warned.gmn",
                            }));
    EXPECT_EQ(report.failures, (std::vector<std::string>{"  out/bad.gmn  " + badError("in/bad.msd"),
                                                         "  out/sub/score-p02.gmn  " + scoreError,
                                                         "  out/sub/score.gmn  " + scoreNotWritten}));
    EXPECT_EQ(report.warnings, std::vector<std::string>{"  2  unknown record type (in 1 conversion)"});
    EXPECT_EQ(report.summary, "files: 5, conversions: 8, converted: 5, failed: 3");
    // The subfolders of the input folder are kept; no temporary file is left, after a success or a
    // failure.
    EXPECT_EQ(
        namesIn(path("out")),
        (std::vector<std::string>{"Upper.gmn", "Upper.log", "a.gmn", "a.log", "bad.log", "sub/score-p01.gmn",
                                  "sub/score-p01.log", "sub/score-p02.log", "sub/score-p03.gmn",
                                  "sub/score-p03.log", "sub/score.log", "sub/warned.gmn", "sub/warned.log"}));

    EXPECT_EQ(file("out/a.gmn"), convertedAlone(singleFile, {"pt-"}));
    EXPECT_EQ(file("out/Upper.gmn"), convertedAlone(otherSingleFile, {"pt-"}));
    for (const std::size_t i : {0u, 2u}) {
        const std::string name = "out/sub/score-p0" + std::to_string(i + 1) + ".gmn";
        EXPECT_EQ(file(name), convertedAlone(scoreParts[i], {"pt-"})) << name;
        EXPECT_NE(file(name), convertedAlone(scoreParts[i], {"pt+"}))
            << "the option pt- did not reach " << name;
    }
    // The log of a part names the file and where the part begins; its line numbers count in the part.
    EXPECT_EQ(file("out/sub/score-p02.log"), "reading file: in/sub/score.msd, " + badPart +
                                                 " from line 16\n" + badLog +
                                                 "\nINFORMATION:parsing of input file abborted\n");
    EXPECT_EQ(file("out/sub/score-p03.log")
                  .rfind("reading file: in/sub/score.msd, part 3 (header line 9) from line 31\n", 0),
              0u);
}

TEST_F(BatchTest, ARunRepeatedWritesTheSameBytes) {
    write("in/a.msd", singleFile);
    write("in/bad.msd", badFile);
    write("in/score.msd", scoreFile);
    EXPECT_EQ(run({"--batch", "out", "bm", "in"}).status, 1);
    const std::map<std::string, std::string> first = filesIn(path("out"));
    EXPECT_EQ(run({"--batch", "out", "bm", "in"}).status, 1);
    EXPECT_TRUE(filesIn(path("out")) == first);
}

// One run with its expected result. `what` is printed when an expectation fails; `lines` holds the
// conversions only, not the closing list of failures, and `summary` is the last line without its
// time.
struct BatchCase {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> lines;
    std::string summary;
};

TEST_F(BatchTest, ExitStatusAndReportOfEachRun) {
    write("in/a.msd", singleFile);
    write("in/bad.msd", badFile);
    write("again/a.msd", otherSingleFile);
    write("single.md", otherSingleFile);
    write("score.msd", scoreFile);
    write("empty/notes.txt", "not MuseData\n");
    const BatchCase cases[] = {
        {"every file converts; a file named directly counts whatever its extension",
         {"--batch", "out1", "in/a.msd", "single.md"},
         0,
         {"ok      out1/a.gmn", "ok      out1/single.gmn"},
         "files: 2, conversions: 2, converted: 2, failed: 0"},
        {"one failure makes the status 1",
         {"--batch", "out2", "in/bad.msd", "in/a.msd"},
         1,
         {"failed  out2/bad.gmn  " + badError("in/bad.msd"), "ok      out2/a.gmn"},
         "files: 2, conversions: 2, converted: 1, failed: 1"},
        {"a file named twice is converted once",
         {"--batch", "out3", "in/a.msd", "./in/a.msd", "./in/../in/a.msd"},
         0,
         {"ok      out3/a.gmn"},
         "files: 1, conversions: 1, converted: 1, failed: 0"},
        {"a second input of the same name does not overwrite the first's output",
         {"--batch", "out4", "in/a.msd", "again"},
         1,
         {"ok      out4/a.gmn",
          "failed  out4/a.gmn  again/a.msd: an earlier input of this run has the same output name"},
         "files: 2, conversions: 2, converted: 1, failed: 1"},
        {"an OUTDIR with a trailing slash",
         {"--batch", "out5/", "bn", "score.msd"},
         1,
         {"ok      out5/score-p01.gmn",
          "failed  out5/score-p02.gmn  " + badError("score.msd", secondPartLine - 1),
          "ok      out5/score-p03.gmn",
          "failed  out5/score.gmn  score.msd: score not written: " + badPart + " failed"},
         "files: 1, conversions: 4, converted: 2, failed: 2"},
        {"a file found in a folder keeps the subfolders below that folder; one named before is not found "
         "again",
         {"--batch", "out7", "in/a.msd", ".", "in/bad.msd"},
         1,
         {"ok      out7/a.gmn", "ok      out7/again/a.gmn",
          "failed  out7/in/bad.gmn  " + badError("./in/bad.msd"), "ok      out7/score-p01.gmn",
          "failed  out7/score-p02.gmn  " + badError("./score.msd", secondPartLine - 1),
          "ok      out7/score-p03.gmn",
          "failed  out7/score.gmn  ./score.msd: score not written: " + badPart + " failed"},
         "files: 4, conversions: 7, converted: 4, failed: 3"},
        {"a folder without MuseData files",
         {"--batch", "out6", "empty"},
         0,
         {},
         "files: 0, conversions: 0, converted: 0, failed: 0"},
    };
    // Each run writes a folder of its own, so that every file it reports stays for the engine check.
    for (const BatchCase& test : cases) {
        const Run result = run(test.arguments);
        EXPECT_EQ(result.status, test.status) << test.what;
        EXPECT_EQ(result.err, "") << test.what;
        const Report report = reportOf(result.out);
        EXPECT_EQ(report.lines, test.lines) << test.what;
        EXPECT_EQ(report.summary, test.summary) << test.what;
    }
    EXPECT_EQ(file("again/a.msd"), otherSingleFile);
}

TEST_F(BatchTest, AnOutputIsWrittenOnceAndNeverOverAnInput) {
    write("in/a.msd", singleFile);
    write("again/a.msd", otherSingleFile);
    write("in/x.gmn", singleFile);
    Run result = run({"--batch", "out", "in/a.msd", "again/a.msd"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(file("out/a.gmn"), convertedAlone(singleFile, {}));
    EXPECT_EQ(file("out/a.log").rfind("reading file: in/a.msd\n", 0), 0u);

    result = run({"--batch", "in", "in/x.gmn"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        reportOf(result.out).lines,
        (std::vector<std::string>{
            "failed  in/x.gmn  in/x.gmn: the output file in/x.gmn is the input file; nothing was written"}));
    EXPECT_EQ(file("in/x.gmn"), singleFile);
}

// A part's eleven header lines with its work title, movement title and name on lines 7 to 9.
std::string publishedHeader(const std::string& work, const std::string& movement, const std::string& name) {
    return crlf("(C) 1993 CCARH\nID: x\nTIMESTAMP: x\n08/16/93 S. R.\nWK#:1 MV#:1\nAugener\n" + work + "\n" +
                movement + "\n" + name + "\n\nGroup memberships: score\n");
}

// Published as CCARH publishes a work's movement: its parts, a part that only assigns MIDI channels,
// "//", and after it the work's reference records, which the header's title refers to.
TEST_F(BatchTest, APublishedWorkWithATrailerAndAPartWithoutMusic) {
    const std::string work = "Sonata in G major, op. @{OPS}, no. @{ONM}";
    write("pub.msd", publishedHeader(work, "[Movement 1]", "Violino 1") +
                         crlf("$  K:1   Q:4\nG4     4        q     u\n/END\n/eof\n") +
                         publishedHeader(work, "[Movement 1]", "Midi assignment") +
                         crlf("part  1 = channel  1     Violino 1\n/END\n/eof\n//\n") +
                         crlf("@@@OPS: 1\n@@@ONM: 9\n@@@COM: Corelli, Arcangelo\n"));
    const Run result = run({"--batch", "out", "pub.msd"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    const Report report = reportOf(result.out);
    EXPECT_EQ(report.lines,
              (std::vector<std::string>{okRow + "out/pub-p01.gmn", noMusicRow + "out/pub-p02.gmn",
                                        okRow + "out/pub.gmn"}));
    EXPECT_EQ(report.summary, "files: 1, conversions: 3, converted: 2, no music: 1, failed: 0");
    EXPECT_FALSE(fs::exists(path("out/pub-p02.gmn")));
    EXPECT_TRUE(fs::exists(path("out/pub-p02.log")));
    EXPECT_FALSE(fs::exists(path("out/pub-p03.log")));
    const std::string score = file("out/pub.gmn");
    EXPECT_NE(score.find("\\title<\"Sonata in G major, op. 1, no. 9, [Movement 1]\",fsize=19pt> "
                         "\\composer<\"Corelli, Arcangelo\"> \\instr<\"Violino 1\">"),
              std::string::npos)
        << score;
    EXPECT_EQ(score.find("Midi"), std::string::npos) << score;
    EXPECT_EQ(file("out/pub.log"),
              "score of pub.msd\npart 1 (Violino 1): pub-p01.gmn\npart 2 (Midi assignment): no music\n"
              "score written: pub.gmn\n");
}

// Earlier versions held the parts of a score in OUTDIR/NAME-pNN.msd.tmp; such a file, left by a
// killed run or the user's, neither blocks a part nor is touched.
TEST_F(BatchTest, AFileAtAnOldTemporaryNameIsLeftAlone) {
    write("score.msd", scoreFile);
    write("out/score-p01.msd.tmp", "the user's");
    const Run result = run({"--batch", "out", "score.msd"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(reportOf(result.out).lines,
              (std::vector<std::string>{
                  "ok      out/score-p01.gmn",
                  "failed  out/score-p02.gmn  " + badError("score.msd", secondPartLine - 1),
                  "ok      out/score-p03.gmn",
                  "failed  out/score.gmn  score.msd: score not written: " + badPart + " failed"}));
    EXPECT_EQ(file("out/score-p01.msd.tmp"), "the user's");
}

TEST_F(BatchTest, AFailedConversionKeepsTheEarlierOutputAndNamesTheProblem) {
    write("in/a.msd", singleFile);
    write("in/bad.msd", badFile);
    write("in/nodivisions.msd", museFile({"$  K:0", "C4     4        q     u"}));
    write("in/empty.msd", "");
    write("out/bad.gmn", "from an earlier run");
    write("out/nodivisions.gmn", "from an earlier run");
    fs::create_directories(path("out/a.log"));
    const Run result = run({"--batch", "out", "in"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(reportOf(result.out).lines,
              (std::vector<std::string>{
                  "failed  out/a.gmn  in/a.msd: cannot write out/a.log: it is a folder",
                  "failed  out/bad.gmn  " + badError("in/bad.msd"),
                  "failed  out/empty.gmn  in/empty.msd: no MuseData music found",
                  "failed  out/nodivisions.gmn  in/nodivisions.msd:13: divisions per quarter not defined"}));
    EXPECT_FALSE(fs::exists(path("out/a.gmn")));
    EXPECT_FALSE(fs::exists(path("out/empty.gmn")));
    EXPECT_EQ(file("out/bad.gmn"), "from an earlier run");
    // Unlike a library call, the program never leaves a partial GUIDO file.
    EXPECT_EQ(file("out/nodivisions.gmn"), "from an earlier run");
    EXPECT_EQ(
        file("out/nodivisions.log").substr(file("out/nodivisions.log").rfind("generating")),
        "generating gmn-file out/nodivisions.gmn\nERROR near line 13:divisions per quarter not defined\n");
}

struct UsageCase {
    std::vector<std::string> arguments;
    std::string complaint;
};

TEST_F(BatchTest, BadUsageExitsWithTwoAndConvertsNothing) {
    write("in/a.msd", singleFile);
    write("file", "");
    const std::string needsFolder =
        "--batch needs an output folder: vostrel --batch OUTDIR [OPTION...] INPUT...";
    const UsageCase cases[] = {
        {{"--batch"}, needsFolder},
        {{"--batch", ""}, needsFolder},
        {{"--batch", "bm", "in/a.msd"}, needsFolder},
        {{"--batch", "out"}, "--batch needs at least one INPUT file or folder"},
        {{"--batch", "out", "bm", "pt-"}, "--batch needs at least one INPUT file or folder"},
        {{"--batch", "out", "missing.msd"}, "input \"missing.msd\" does not exist"},
        {{"--batch", "out", "in/a.msd", "missing"}, "input \"missing\" does not exist"},
        {{"--batch", "out", "bmx", "in/a.msd"}, "input \"bmx\" does not exist"},
        {{"--batch", "out", "in/a.msd", "bm"}, "input \"bm\" does not exist"},
        {{"--batch", "out", "ox.gmn", "in/a.msd"},
         "\"ox.gmn\" is no file or folder, and option o cannot be used with --batch: every output is named "
         "after its input"},
        {{"--log", "run.log", "--batch", "out", "in/a.msd"},
         "--log cannot be used with --batch: each file's log goes into the output folder"},
        {{"--batch", "out", "-o", "x.gmn", "in/a.msd"},
         "-o cannot be used with --batch: every output is named after its input"},
        {{"--batch", "out", "--score", "x.gmn", "in/a.msd"}, "--batch and --score cannot be used together"},
        {{"--batch", "file/out", "in/a.msd"},
         "cannot create the output folder \"file/out\": Not a directory"},
    };
    for (const UsageCase& test : cases) {
        const Run result = run(test.arguments);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(test.arguments);
        EXPECT_EQ(result.err, "vostrel: " + test.complaint + " (see vostrel --help)\n")
            << ::testing::PrintToString(test.arguments);
        EXPECT_EQ(result.out, "") << ::testing::PrintToString(test.arguments);
        EXPECT_FALSE(fs::exists(path("out"))) << ::testing::PrintToString(test.arguments);
    }
    EXPECT_FALSE(fs::exists(path("run.log")));
}

TEST_F(BatchTest, HelpDescribesBatchMode) {
    // Only pieces of the help text are looked for, so the wording around them can change freely,
    // but these usage lines, names and examples have to stay.
    const Run result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* text :
         {"usage: vostrel [-o OUTPUT] [--log FILE] [OPTION...] INPUT",
          "vostrel --batch OUTDIR [--report] [OPTION...] INPUT...", "OUTDIR/NAME.gmn", "OUTDIR/SUB/NAME.gmn",
          "NAME-pNN.gmn", "\"/eof\"", "option o is refused", "On a terminal", "summary",
          "Exits with 0 when every file converted, 1 when any failed, and 2", "vostrel --batch out scores/"})
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

// The program's output on a pseudo-terminal, with the terminal's CR LF line ends made LF again.
std::string outputOnATerminal(const fs::path& folder, const std::vector<std::string>& arguments) {
    // execv wants a list of char* that ends with a null pointer. The pointers lead into
    // `arguments`, which must not change before the child has started the program; the const_cast
    // is harmless because the strings are not written to.
    std::vector<char*> argv{const_cast<char*>(VOSTREL_TEST_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int terminal = -1;
    std::fflush(stdout);
    // forkpty makes the new terminal the child's standard input, output and error, so the program
    // sees a terminal where run gives it a captured output. The parent reads what the program
    // shows through `terminal`.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        if (chdir(folder.c_str()) == 0)
            execv(VOSTREL_TEST_PROGRAM, argv.data());
        // Reached only when chdir or execv failed. _exit ends the child without flushing its copy
        // of the test program's buffers, and without it the child would go on running the tests a
        // second time. The status 127 fails the check for 1 below.
        _exit(127);
    }
    EXPECT_GT(child, 0) << std::strerror(errno);
    // The output is read to its end before waitpid is called. In the other order, a program that
    // fills the terminal's buffer would wait for a reader while this function waits for the
    // program.
    std::string output;
    char buffer[4096];
    // Reading ends with an error once the program has ended and closed the terminal.
    for (ssize_t count; (count = read(terminal, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(count));
    close(terminal);
    // The value -1 does not read as a normal exit, so a waitpid that fails cannot pass the check
    // below.
    int status = -1;
    waitpid(child, &status, 0);
    // The status has to be 1, so this function suits only runs in which at least one conversion
    // fails.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    // Only the pair CR LF is replaced. A single CR, with which a progress line returns to the
    // start of its line, stays in the text for the caller to compare.
    return std::regex_replace(output, std::regex("\r\n"), "\n");
}

TEST_F(BatchTest, ProgressOnATerminalPlainLinesOnAPipe) {
    const std::string longName = std::string(90, 'x');
    write("in/a.msd", singleFile);
    write("in/bad.msd", badFile);
    write("in/sub/c.msd", otherSingleFile);
    write("in/" + longName + ".msd", singleFile);
    const std::string failure = "out/bad.gmn  " + badError("in/bad.msd");
    const std::string clear = "\r\x1b[K";
    // Each file's progress line replaces the one before; a failure stays on the screen.
    std::string shown = outputOnATerminal(work_, {"--batch", "out", "in"});
    const std::size_t time = shown.rfind(", time: ");
    ASSERT_NE(time, std::string::npos) << shown;
    shown.erase(time);
    EXPECT_EQ(shown, clear + "[1/4] in/a.msd" + clear + "[2/4] in/bad.msd" + clear + "failed  " + failure +
                         "\n" + clear + "[3/4] in/sub/c.msd" + clear +
                         ("[4/4] in/" + longName).substr(0, 76) + "..." + clear + "failed conversions:\n  " +
                         failure + "\nfiles: 4, conversions: 4, converted: 3, failed: 1");

    // With --report, a progress line counts the files drawn, and the pictures are counted at the end.
    const std::string drawn = outputOnATerminal(work_, {"--batch", "drawn", "--report", "in"});
    const std::size_t summary = drawn.find(" s\n", drawn.rfind(", time: "));
    ASSERT_NE(summary, std::string::npos) << drawn;
    EXPECT_EQ(drawn.substr(summary + 3),
              clear + "[1/3] drawing drawn/a.gmn" + clear + "[2/3] drawing drawn/sub/c.gmn" + clear +
                  ("[3/3] drawing drawn/" + longName).substr(0, 76) + "..." + clear +
                  "pictures: 3 drawn, 0 not drawn\nreport: drawn/index.html\n");

    const Run piped = runInShell("\"$0\" \"$@\" | cat", {"--batch", "out", "in"});
    EXPECT_EQ(piped.status, 0) << "the status of cat";
    const Report report = reportOf(piped.out);
    EXPECT_EQ(report.lines,
              (std::vector<std::string>{"ok      out/a.gmn", "failed  " + failure, "ok      out/sub/c.gmn",
                                        "ok      out/" + longName + ".gmn"}));
    EXPECT_EQ(report.failures, std::vector<std::string>{"  " + failure});
    EXPECT_EQ(report.summary, "files: 4, conversions: 4, converted: 3, failed: 1");
}

// A file size limit whose signal is not ignored kills the program between two writes of a GUIDO file.
TEST_F(BatchTest, AKilledRunKeepsTheOldFilesAndDoesNotBlockTheNext) {
    std::vector<std::string> lines{"$  K:0   Q:4"};
    for (int i = 0; i < 2000; ++i) {
        lines.push_back("C4     4        q     u");
        lines.push_back("D5     2        e     d");
    }
    write("in/long.msd", museFile(lines));
    write("in/score.msd", scoreFile);
    write("out/long.gmn", "from an earlier run");
    const Run killed = runInShell("ulimit -f 8; exec \"$0\" \"$@\"", {"--batch", "out", "in"});
    EXPECT_EQ(killed.signal, SIGXFSZ) << killed.out << killed.err;
    EXPECT_EQ(file("out/long.gmn"), "from an earlier run");
    const Run again = run({"--batch", "out", "in"});
    EXPECT_EQ(again.status, 1) << again.out;
    EXPECT_EQ(reportOf(again.out).summary, "files: 2, conversions: 5, converted: 3, failed: 2");
    EXPECT_EQ(file("out/long.gmn"), convertedAlone(museFile(lines), {}));
}

// Batch mode always reports each GUIDO file and the summary on standard output; --quiet keeps only
// the failures and the counts, --verbose also shows every log on standard error. Score mode says
// nothing but the warnings of its parts.
TEST_F(BatchTest, QuietAndVerboseRuns) {
    write("in/a.msd", singleFile);
    write("in/bad.msd", badFile);
    write("in/warned.msd", museFile({"$  K:0   Q:4", "#1", "E4     4        q     u"}));
    const std::string failure = "failed  q/bad.gmn  " + badError("in/bad.msd");
    const Run quiet = run({"--batch", "q", "--quiet", "in"});
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.err, "");
    const Report report = reportOf(quiet.out);
    EXPECT_EQ(report.lines, std::vector<std::string>{failure});
    EXPECT_EQ(report.failures, std::vector<std::string>{"  " + failure.substr(8)});
    EXPECT_EQ(report.warnings, std::vector<std::string>{});
    EXPECT_EQ(report.summary, "files: 3, conversions: 3, converted: 2, failed: 1");

    const Run verbose = run({"-v", "--batch", "v", "in"});
    EXPECT_EQ(verbose.status, 1);
    EXPECT_EQ(verbose.err, file("v/a.log") + file("v/bad.log") + file("v/warned.log"));
    EXPECT_EQ(reportOf(verbose.out).lines.size(), 3u);

    const Run score = run({"--score", "s.gmn", "in/warned.msd", "in/a.msd"});
    EXPECT_EQ(score.status, 0) << score.err;
    EXPECT_EQ(score.err, "vostrel: in/warned.msd:13: warning: unknown record type\n");
    EXPECT_EQ(run({"-q", "--score", "s.gmn", "in/warned.msd", "in/a.msd"}).err, "");
    listWritten(okRow + "s.gmn\n");
}

// A part with its eleven header lines: the work in line 7, the movement in line 8, the instrument in
// line 9.
std::string scorePart(const std::string& instrument, const std::vector<std::string>& records) {
    std::string text = "@@@COM: Corelli, Arcangelo\n&\na comment block\n&\n";
    for (int i = 1; i <= 6; ++i)
        text += "header line " + std::to_string(i) + "\n";
    text += "Sonata I\nGrave\n" + instrument + "\n\nGroup memberships: score\n";
    for (const std::string& line : records)
        text += line + "\n";
    return text;
}

const std::string violinPart = scorePart(
    "Violino", {"$  K:-1 Q:4 T:1/1 C:4", "C5     4        q     d", "D5     4        q     d", "measure 1"});
const std::string organPart =
    scorePart("Organo", {"$  K:-1 Q:4 T:1/1 C1:4 S:2 C2:22", "F4     8        h     u",
                         noteLine("F3", 8, {{17, "h"}, {23, "d"}, {24, "2"}}), "measure 1"});

TEST_F(BatchTest, TwoPartsMakeOneScore) {
    write("violin.msd", violinPart);
    write("organ.msd", organPart);
    const Run result = run({"-v", "--score", "out.gmn", "pt-", "violin.msd", "organ.msd"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    // The parts' texts as the library wrote them, but for the staff numbers of the second part and the
    // names.
    EXPECT_EQ(
        file("out.gmn"),
        "{\n"
        "\n[ \\staff<1> \\title<\"Sonata I, Grave\"> \\composer<\"Corelli, Arcangelo\"> \\instr<\"Violino\"> "
        "\\beamsOff \\stemsDown \\clef<\"g2\"> \\key<-1> \\meter<\"C\"> c2*1/4 d |\n"
        "],\n"
        "\n[ \\staff<2> \\instr<\"Organo\"> \\beamsOff \\staff<3> \\staff<2> \\staff<3> \\staff<2> "
        "\\staff<3> "
        "\\staff<2> \\stemsUp \\clef<\"g2\"> \\key<-1> \\meter<\"C\"> f1*1/2 \\staff<3> \\stemsDown f0 |\n"
        "]\n"
        "}\n");
    // Each part's log follows a line that names it; no file is held back.
    EXPECT_EQ(result.err.rfind("--- part 1 (Violino) of violin.msd\nreading file: part 1 (Violino) of "
                               "violin.msd from line 1\n",
                               0),
              0u)
        << result.err;
    EXPECT_NE(
        result.err.find("--- part 2 (Organo) of organ.msd\nreading file: part 2 (Organo) of organ.msd from "
                        "line 1\n"),
        std::string::npos);
    EXPECT_EQ(namesIn(work_),
              (std::vector<std::string>{"organ.msd", "out.gmn", "stderr.txt", "stdout.txt", "violin.msd"}));
    listWritten(okRow + "out.gmn\n");

    // The same parts published in one file give the same score; the log goes to the named file.
    write("both.msd", violinPart + "/eof\n" + organPart + "/eof\n//\n");
    const Run joined = run({"--log", "run.log", "--score", "both.gmn", "pt-", "both.msd"});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.err, "");
    EXPECT_EQ(file("both.gmn"), file("out.gmn"));
    EXPECT_EQ(
        file("run.log").rfind(
            "--- part 1 (Violino) of both.msd\nreading file: part 1 (Violino) of both.msd from line 1\n", 0),
        0u);
    EXPECT_NE(file("run.log").find("reading file: part 2 (Organo) of both.msd from line 21\n"),
              std::string::npos);
}

TEST_F(BatchTest, AScoreWithAFailingPartIsNotWritten) {
    write("score.msd", scoreFile);
    write("single.msd", scoreParts[0]);
    write("out.gmn", "from an earlier run");
    const std::string notWritten = "; the score out.gmn is not written\n";

    Run result = run({"--log", "run.log", "--score", "out.gmn", "score.msd"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vostrel: part 2 (header line 9) of score.msd failed: " +
                              badError("score.msd", secondPartLine - 1) + notWritten);

    result = run({"--score", "out.gmn", "single.msd", "missing.msd"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vostrel: missing.msd: cannot read it: No such file or directory" + notWritten);

    result = run({"--score", "score.msd", "single.msd", "score.msd"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "vostrel: the score score.msd is the input file score.msd; the score score.msd is not "
              "written\n");
    result = run({"--log", "score.msd", "--score", "out.gmn", "single.msd", "score.msd"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "vostrel: the log file score.msd is the input file score.msd; nothing was written\n");
    EXPECT_EQ(file("score.msd"), scoreFile);
    EXPECT_EQ(file("out.gmn"), "from an earlier run");

    // Earlier versions held the parts in OUT.gmn.pN.gmn.tmp; a file of that name neither blocks a part
    // nor is touched.
    write("out.gmn.p2.gmn.tmp", "the user's");
    result = run({"--log", "run.log", "--score", "out.gmn", "single.msd", "single.msd"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(file("out.gmn.p2.gmn.tmp"), "the user's");
    EXPECT_EQ(namesIn(work_),
              (std::vector<std::string>{"out.gmn", "out.gmn.p2.gmn.tmp", "run.log", "score.msd", "single.msd",
                                        "stderr.txt", "stdout.txt"}));
}

// As in batch mode, an option such as "bm" is taken neither for the output file nor for an input.
TEST_F(BatchTest, ScoreModeUsage) {
    const struct {
        std::vector<std::string> arguments;
        std::string complaint;
    } cases[] = {
        {{"--score"}, "--score needs an output file"},
        {{"--score", "bm", "a.msd"}, "--score needs an output file"},
        {{"--score", "out.gmn"}, "--score needs at least one INPUT file"},
        {{"--score", "out.gmn", "bm"}, "--score needs at least one INPUT file"},
    };
    for (const auto& c : cases) {
        const Run result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(c.arguments);
        // Only the start of the message is compared; the usage text that may follow it is left
        // open.
        EXPECT_EQ(result.err.rfind("vostrel: " + c.complaint, 0), 0u) << result.err;
        EXPECT_FALSE(fs::exists(path("out.gmn")));
    }
    const Run help = run({"--help"});
    for (const char* text : {"vostrel [--log FILE] --score OUT.gmn [OPTION...] INPUT...", "\\instr",
                             "\\title", "vostrel --score sonata.gmn corelli-op1n01-01.msd"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

// The report's rows, each as the texts of its cells with the links and pictures they hold.
std::vector<std::string> reportRows(const std::string& html) {
    std::vector<std::string> rows;
    const std::regex row(R"re(<tr class="(ok|failed|undrawn)">\n((?:<td>.*</td>\n)*)</tr>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it) {
        std::string cells = (*it)[1].str() + (*it)[2].str();
        rows.push_back(std::regex_replace(cells, std::regex("\n"), ""));
    }
    return rows;
}

// The width and height in a PNG file's header.
std::string pngSizeAttributes(const std::string& path) {
    const std::string png = readFile(path);
    if (png.size() < 24)
        return "width=\"0\" height=\"0\"";
    const auto word = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(png[i]);
        return std::to_string(value);
    };
    return "width=\"" + word(16) + "\" height=\"" + word(20) + "\"";
}

TEST_F(BatchTest, TheReportHasARowForEveryGuidoFileFailuresFirst) {
    write("in/a.msd",
          museFile({"$1 K:0 Q:4", "C4     4        q     u", "Z", "Z", "D4     4        q     u"}));
    write("in/bad.msd", badFile);
    write("in/sonata.msd", violinPart + "/eof\n" + organPart + "/eof\n//\n");
    write("in/broken score.msd", scoreFile);
    write("out/a-1.svg", "a picture of an earlier run");
    write("out/a-thumbnail.png", "a thumbnail of an earlier run");
    const Run result = run({"--batch", "out", "--report", "in"});
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string afterSummary = result.out.substr(result.out.rfind("files:"));
    EXPECT_EQ(afterSummary.substr(afterSummary.find('\n')),
              "\npictures: 6 drawn, 0 not drawn\nreport: out/index.html\n");
    const std::string html = file("out/index.html");
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0), 0u);
    EXPECT_NE(
        html.find("<p>9 GUIDO files, 6 written, 3 failed; pictures of 6, 0 not drawn. Failures first.</p>"),
        std::string::npos);
    // Nothing is loaded from elsewhere than the output folder.
    EXPECT_FALSE(std::regex_search(html, std::regex(R"re((href|src)="(/|[a-z]+:))re")));
    const auto picture = [&](const std::string& name, const std::string& url) {
        return "<a href=\"" + url + "-1.svg\"><img src=\"" + url + "-thumbnail.png\" " +
               pngSizeAttributes(path("out/" + name + "-thumbnail.png")) +
               " loading=\"lazy\" alt=\"first page of " + name + ".gmn\"></a><div>1 page: <a href=\"" + url +
               "-1.svg\">1</a></div>";
    };
    const auto links = [](const std::string& name) {
        return "<a href=\"" + name + ".gmn\">" + name + ".gmn</a> <a href=\"" + name + ".log\">log</a>";
    };
    const std::string broken = "broken%20score";
    EXPECT_EQ(reportRows(html),
              (std::vector<std::string>{
                  "failed<td>in/bad.msd</td><td><a href=\"bad.log\">log</a></td><td>failed: " +
                      badError("in/bad.msd") + "</td><td></td><td></td>",
                  "failed<td>in/broken score.msd, part 2 (header line 9)</td><td><a href=\"" + broken +
                      "-p02.log\">log</a></td><td>failed: " +
                      badError("in/broken score.msd", secondPartLine - 1) + "</td><td></td><td></td>",
                  "failed<td>in/broken score.msd, score of 3 parts</td><td><a href=\"" + broken +
                      ".log\">log</a></td><td>failed: in/broken score.msd: score not written: " + badPart +
                      " failed</td><td></td><td></td>",
                  "ok<td>in/a.msd</td><td>" + links("a") +
                      "</td><td>ok</td><td><ul><li>1 &times; level feature not supported!</li><li>2 &times; "
                      "unknown record type</li></ul></td><td>" +
                      picture("a", "a") + "</td>",
                  "ok<td>in/broken score.msd, part 1 (header line 9)</td><td><a href=\"" + broken +
                      "-p01.gmn\">broken score-p01.gmn</a> <a href=\"" + broken +
                      "-p01.log\">log</a></td><td>ok</td><td></td><td>" +
                      picture("broken score-p01", broken + "-p01") + "</td>",
                  "ok<td>in/broken score.msd, part 3 (header line 9)</td><td><a href=\"" + broken +
                      "-p03.gmn\">broken score-p03.gmn</a> <a href=\"" + broken +
                      "-p03.log\">log</a></td><td>ok</td><td></td><td>" +
                      picture("broken score-p03", broken + "-p03") + "</td>",
                  "ok<td>in/sonata.msd, part 1 (Violino)</td><td>" + links("sonata-p01") +
                      "</td><td>ok</td><td></td><td>" + picture("sonata-p01", "sonata-p01") + "</td>",
                  "ok<td>in/sonata.msd, part 2 (Organo)</td><td>" + links("sonata-p02") +
                      "</td><td>ok</td><td></td><td>" + picture("sonata-p02", "sonata-p02") + "</td>",
                  "ok<td>in/sonata.msd, score of 2 parts</td><td>" + links("sonata") +
                      "</td><td>ok</td><td></td><td>" + picture("sonata", "sonata") + "</td>",
              }));
    // The pictures of an earlier run are replaced.
    EXPECT_NE(file("out/a-1.svg"), "a picture of an earlier run");
    EXPECT_NE(file("out/a-thumbnail.png"), "a thumbnail of an earlier run");
    // The list of files for the renderer is gone; its log stays.
    for (const std::string& name : namesIn(path("out")))
        EXPECT_EQ(name.find("gmn2svg.list"), std::string::npos) << name;
    EXPECT_EQ(file("out/gmn2svg.log"), "");
    EXPECT_EQ(file("out/sonata.log"), "score of in/sonata.msd\npart 1 (Violino): sonata-p01.gmn\n"
                                      "part 2 (Organo): sonata-p02.gmn\nscore written: sonata.gmn\n");
    EXPECT_EQ(
        file("out/broken score.log"),
        "score of in/broken score.msd\npart 1 (header line 9): broken score-p01.gmn\npart 2 (header line 9): "
        "broken score-p02.gmn failed\npart 3 (header line 9): broken score-p03.gmn\nERROR:score not "
        "written: " +
            badPart + " failed\n");
}

// A stand-in for the renderer beside the program (a link to it in bin/): it keeps its arguments and
// folder in renderer-call.txt, draws every file of its list but those whose name holds "undrawn",
// which it names in the engine's words, and ends with the status that ending.txt holds, if any.
constexpr char rendererStandIn[] = R"sh(#!/bin/sh
{ pwd; for argument in "$@"; do echo "$argument"; done; } > ../renderer-call.txt
status=0
while IFS= read -r gmn; do
    case "$gmn" in
    *undrawn*) echo "gmn2svg: $gmn: the GUIDO engine failed while laying out the music (Assertion failed)" >&2; status=1 ;;
    *) stem="${gmn%.gmn}"; echo page > "$stem-1.svg"; echo page > "$stem-2.svg"
       printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\000\360\000\000\001\127' > "$stem-thumbnail.png"
       echo "$stem-1.svg"; echo "$stem-2.svg"; echo "$stem-thumbnail.png" ;;
    esac
done < "$4"
[ -f ../ending.txt ] && exit "$(cat ../ending.txt)"
exit $status
)sh";

TEST_F(BatchTest, TheReportStartsTheRendererWithAnArgumentVectorAndNamesWhatItCouldNotDraw) {
    const std::string note = museFile({"$1 K:0 Q:4", "C4     4        q     u"});
    write("in/Übung two words.msd", note);
    write("in/undrawn.msd", note);
    write("in/sub/z'quote\".msd", note);
    write("in/bad.msd", badFile);
    fs::create_directories(path("bin"));
    fs::create_symlink(VOSTREL_TEST_PROGRAM, path("bin/vostrel"));
    write("bin/gmn2svg", rendererStandIn);
    fs::permissions(path("bin/gmn2svg"), fs::perms::owner_all);
    Run result = runWords({path("bin/vostrel"), "--batch", "out", "--report", "in"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("\npictures: 2 drawn, 1 not drawn\nreport: out/index.html\n"),
              std::string::npos)
        << result.out;
    const std::vector<std::string> call = splitLines(file("renderer-call.txt"));
    ASSERT_EQ(call.size(), 5u) << file("renderer-call.txt");
    EXPECT_EQ(call[0], fs::canonical(path("out")).string());
    EXPECT_EQ(std::vector<std::string>(call.begin() + 1, call.begin() + 4),
              (std::vector<std::string>{"--thumbnail", "240", "--list"}));
    EXPECT_EQ(call[4].rfind("gmn2svg.list.", 0), 0u) << call[4];
    const std::vector<std::string> rows = reportRows(file("out/index.html"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].rfind("failed<td>in/bad.msd</td>", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1], "undrawn<td>in/undrawn.msd</td><td><a href=\"undrawn.gmn\">undrawn.gmn</a> <a "
                       "href=\"undrawn.log\">log</a></td><td>ok</td><td><ul><li>1 &times; level feature not "
                       "supported!</li></ul></td><td>no picture: the GUIDO engine "
                       "failed while laying out the music (Assertion failed) (see <a "
                       "href=\"gmn2svg.log\">gmn2svg.log</a>)</td>");
    EXPECT_NE(rows[2].find("<a href=\"sub/z%27quote%22-1.svg\"><img src=\"sub/z%27quote%22-thumbnail.png\" "
                           "width=\"240\" height=\"343\" loading=\"lazy\""),
              std::string::npos)
        << rows[2];
    EXPECT_NE(rows[3].find("<div>2 pages: <a href=\"%C3%9Cbung%20two%20words-1.svg\">1</a> <a "
                           "href=\"%C3%9Cbung%20two%20words-2.svg\">2</a></div>"),
              std::string::npos)
        << rows[3];

    // A renderer that ends abnormally fails the run; the page is still written.
    write("ending.txt", "3");
    result = runWords({path("bin/vostrel"), "--batch", "out", "--report", "in"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vostrel: the renderer " + fs::absolute(path("bin/gmn2svg")).string() +
                              " ended abnormally (exit status 3); see out/gmn2svg.log\n");
    EXPECT_NE(result.out.find("\nreport: out/index.html\n"), std::string::npos);

    // No renderer beside the program and none on the PATH: every row says there is no picture.
    fs::remove(path("bin/gmn2svg"));
    testsupport::RunSettings settings;
    settings.folder = work_;
    settings.environment = {"PATH=" + path("bin")};
    result = testsupport::runProgram({path("bin/vostrel"), "--batch", "out", "--report", "in"}, settings);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "vostrel: the pictures are not drawn: cannot start the renderer gmn2svg: No such file "
              "or directory\n");
    const std::vector<std::string> without = reportRows(readFile(path("out/index.html")));
    ASSERT_EQ(without.size(), 4u);
    for (std::size_t i = 1; i < without.size(); ++i)
        EXPECT_NE(without[i].find("<td>no picture (see <a href=\"gmn2svg.log\">gmn2svg.log</a>)</td>"),
                  std::string::npos)
            << without[i];
}

const fs::path scoresFolder = testsupport::sharedData("corpus/musedata/scores");
const fs::path partsFolder = testsupport::sharedData("corpus/musedata/parts");

// Each published score with the single-part files of its parts, in order.
const std::map<std::string, std::vector<std::string>> publishedParts = {
    {"beethoven-op018n1-01",
     {"op018n1-01-p1-violin1", "op018n1-01-p2-violin2", "op018n1-01-p3-viola", "op018n1-01-p4-cello"}},
    {"corelli-op1n01-01",
     {"corelli-op1n01-01-p01", "corelli-op1n01-01-p02", "corelli-op1n01-01-p03", "corelli-op1n01-01-p04",
      "corelli-op1n01-01-p05", "corelli-op1n01-01-p06"}},
    {"corelli-op2n09-01",
     {"corelli-op2n09-01-p01", "corelli-op2n09-01-p02", "corelli-op2n09-01-p03", "corelli-op2n09-01-p04",
      "corelli-op2n09-01-p05", "corelli-op2n09-01-p06"}},
};

TEST(ScoreSplitTest, TheScoresSplitIntoTheirPublishedParts) {
    SKIP_WITHOUT_SHARED_DATA();
    for (const auto& [score, parts] : publishedParts) {
        const std::string text = readFile((scoresFolder / (score + ".msd")).string());
        const std::vector<std::string_view> split = splitMultiPartFile(text);
        ASSERT_EQ(split.size(), parts.size()) << score;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string published = readFile((partsFolder / (parts[i] + ".msd")).string());
            if (score.rfind("corelli", 0) == 0) {
                // The Corelli parts were cut out of these scores.
                EXPECT_TRUE(split[i] == published) << parts[i];
                continue;
            }
            // The Beethoven parts are published on their own: they say "part 1 of 1" in two header
            // lines and end with "/eof" and "//" themselves.
            const std::vector<std::string> ours = splitLines(std::string(split[i]));
            std::vector<std::string> theirs = splitLines(published);
            ASSERT_EQ(theirs.size(), ours.size() + 2) << parts[i];
            EXPECT_EQ(theirs[ours.size()], "/eof\r") << parts[i];
            EXPECT_EQ(theirs[ours.size() + 1], "//\r") << parts[i];
            theirs.resize(ours.size());
            std::vector<std::size_t> differing;
            for (std::size_t line = 0; line < ours.size(); ++line) {
                if (ours[line] != theirs[line])
                    differing.push_back(line + 1);
            }
            EXPECT_EQ(differing, (std::vector<std::size_t>{15, 16})) << parts[i];
            EXPECT_EQ(theirs[14], "score: part 1 of 1\r") << parts[i];
        }
    }
}

// The fifth part of each Corelli score only assigns MIDI channels: it holds no note. As a part of its
// score and as a file of its own it is reported as without music, and no GUIDO file is written for it.
const std::set<std::string> partsWithoutMusic = {"corelli-op1n01-01-p05", "corelli-op2n09-01-p05"};

TEST_F(BatchTest, EveryPartOfThePublishedScoresConvertsLikeItsPublishedPart) {
    SKIP_WITHOUT_SHARED_DATA();
    Run result = run({"--batch", "scores", scoresFolder.string()});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expected;
    std::vector<std::string> expectedForParts;
    std::vector<std::string> partsRun{"--batch", "parts"};
    for (const auto& [score, parts] : publishedParts) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const bool music = partsWithoutMusic.count(parts[i]) == 0;
            expected.push_back((music ? okRow : noMusicRow) + "scores/" + score + "-p0" +
                               std::to_string(i + 1) + ".gmn");
            partsRun.push_back((partsFolder / (parts[i] + ".msd")).string());
            expectedForParts.push_back((music ? okRow : noMusicRow) + "parts/" + parts[i] + ".gmn");
        }
        expected.push_back(okRow + "scores/" + score + ".gmn");
    }
    Report report = reportOf(result.out);
    EXPECT_EQ(report.lines, expected);
    EXPECT_EQ(report.summary, "files: 3, conversions: 19, converted: 17, no music: 2, failed: 0");

    // The score of the published part files given together is the score of the multi-part file.
    for (const auto& [score, parts] : publishedParts) {
        std::vector<std::string> joinRun{"--log", "joined.log", "--score", "joined.gmn"};
        for (const std::string& part : parts)
            joinRun.push_back((partsFolder / (part + ".msd")).string());
        const Run joined = run(joinRun);
        EXPECT_EQ(joined.status, 0) << score << joined.err;
        EXPECT_TRUE(file("joined.gmn") == file("scores/" + score + ".gmn"))
            << score << "\n"
            << lineDiff(file("scores/" + score + ".gmn"), file("joined.gmn"));
    }

    result = run(partsRun);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    report = reportOf(result.out);
    EXPECT_EQ(report.lines, expectedForParts);
    EXPECT_EQ(report.summary, "files: 16, conversions: 16, converted: 14, no music: 2, failed: 0");
    for (const auto& [score, parts] : publishedParts) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string ours = "scores/" + score + "-p0" + std::to_string(i + 1);
            const std::string theirs = "parts/" + parts[i];
            if (partsWithoutMusic.count(parts[i]) == 0) {
                EXPECT_TRUE(file(ours + ".gmn") == file(theirs + ".gmn"))
                    << ours << "\n"
                    << lineDiff(file(theirs + ".gmn"), file(ours + ".gmn"));
            } else {
                EXPECT_FALSE(fs::exists(path(ours + ".gmn"))) << ours;
                EXPECT_FALSE(fs::exists(path(theirs + ".gmn"))) << theirs;
            }
            // The logs agree apart from the file names; the published Beethoven parts add a warning
            // for each of their own "/eof" and "//" lines.
            std::vector<std::string> expectedLog = splitLines(file(ours + ".log"));
            ASSERT_GE(expectedLog.size(), 2u) << ours;
            expectedLog.front() = "reading file: " + (partsFolder / (parts[i] + ".msd")).string();
            expectedLog.back() = "generating gmn-file " + theirs + ".gmn";
            if (score.rfind("beethoven", 0) == 0) {
                const int lines = static_cast<int>(
                    splitLines(readFile((partsFolder / (parts[i] + ".msd")).string())).size());
                const auto completed = std::find(expectedLog.begin(), expectedLog.end(),
                                                 "INFORMATION:parsing of input file completed");
                expectedLog.insert(completed,
                                   {"WARNING near line " + std::to_string(lines - 1) + ":unknown record type",
                                    "WARNING near line " + std::to_string(lines) + ":unknown record type"});
            }
            EXPECT_EQ(splitLines(file(theirs + ".log")), expectedLog) << ours;
        }
    }
}

} // namespace
} // namespace vostrel::cli
