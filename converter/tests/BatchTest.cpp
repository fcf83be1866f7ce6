#include "MultiPartFile.h"
#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace vostrel::test {
namespace {

namespace fs = std::filesystem;

const fs::path kOutput = VOSTREL_BATCH_OUTPUT;
const std::string kOk = "ok      ";

// The runs of this program work under kOutput, which starts empty; converted.list names every GUIDO
// file that a run reported as written, for the GUIDO engine's check that follows this program.
class OutputFolder : public ::testing::Environment {
public:
    void SetUp() override {
        fs::remove_all(kOutput);
        fs::create_directories(kOutput);
        std::ofstream list(kOutput / "converted.list");
    }
};
::testing::Environment* const kOutputFolder = ::testing::AddGlobalTestEnvironment(new OutputFolder);

std::string crlf(const std::string& text) {
    std::string converted;
    for (char c : text)
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return converted;
}

std::string part(const std::string& noteLine) {
    return crlf(museFile({"$  K:0   Q:4", noteLine, "/END"}));
}

const std::string kSingle = museFile({"$  K:0   Q:4", "E4     4        q     u"});
const std::string kOtherSingle = museFile({"$  K:0   Q:4", "G4     4        q     u"});
// A blank line after the first attributes line reads as a note without a pitch.
const std::string kBad = museFile({"$  K:0   Q:4", "", "C4     4        q     u"});
const std::string kBadLog = "ERROR near line 13 column 2:while parsing pitch information";
// How the program names the problem of kBad in the file, or in a part of a file that starts after
// `linesBefore` lines.
std::string badError(const std::string& file, int linesBefore = 0) {
    return file + ":" + std::to_string(13 + linesBefore) + ":2: while parsing pitch information";
}
// Published like the real scores: parts ending with "/END", separated by "/eof", "//" at the end.
const std::vector<std::string> kScoreParts = {part("C4     4        q     u"), crlf(kBad),
                                              part("D4     8        h     d")};
const std::string kScore =
    kScoreParts[0] + "/eof\r\n" + kScoreParts[1] + "/eof\r\n" + kScoreParts[2] + "/eof\r\n//\r\n";
// The second part of kScore starts on line 16.
constexpr int kSecondPartLine = 16;

// What the program reported: one line per conversion, the summary's list of failures and counts of
// warnings, and its last line without the time.
struct Report {
    std::vector<std::string> lines;
    std::vector<std::string> failures;
    std::vector<std::string> warnings;
    std::string summary;
};

Report reportOf(const std::string& output) {
    Report report;
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.empty())
        return report;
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
    const std::size_t time = last.rfind(", time: ");
    EXPECT_TRUE(std::regex_match(last.substr(time == std::string::npos ? 0 : time),
                                 std::regex(R"(, time: \d+\.\d\d s)")))
        << last;
    report.summary = last.substr(0, time);
    return report;
}

// Every file in the folder and its subfolders, by its path below the folder, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] = readFile(entry.path().string());
    }
    return files;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : filesIn(folder))
        names.push_back(name);
    return names;
}

// Runs the vostrel program in a folder of its own under kOutput, which stays for the engine check.
class BatchTest : public VostrelTest {
protected:
    struct Run {
        int status = -1;
        std::string out;
        std::string err;
    };

    void SetUp() override {
        VostrelTest::SetUp();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        work_ = kOutput / (std::string(test->test_suite_name()) + "." + test->name());
        fs::create_directories(work_);
    }

    Run run(const std::string& arguments) {
        const std::string command =
            "cd '" + work_.string() + "' && '" + VOSTREL_CLI + "' " + arguments + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        Run result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, file("stdout.txt"), file("stderr.txt")};
        listWritten(result.out);
        return result;
    }

    void listWritten(const std::string& output) const {
        std::ofstream list(kOutput / "converted.list", std::ios::app);
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(kOk, 0) != 0)
                continue;
            const fs::path written = work_ / line.substr(kOk.size());
            EXPECT_GT(fs::file_size(written), 0u) << line;
            list << written.string() << "\n";
        }
    }

    std::string path(const std::string& name) const { return (work_ / name).string(); }
    std::string file(const std::string& name) const { return readFile(path(name)); }
    void write(const std::string& name, const std::string& text) const {
        fs::create_directories(fs::path(path(name)).parent_path());
        writeFile(path(name), text);
    }

    // The GUIDO text the library writes for the MuseData text with the options, in a single call.
    static std::string convertedAlone(const std::string& text, const std::vector<std::string>& options) {
        TempDir dir;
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
    write("in/a.msd", kSingle);
    write("in/Upper.MSD", kOtherSingle);
    write("in/bad.msd", kBad);
    write("in/sub/score.msd", kScore);
    write("in/sub/warned.msd", museFile({"$  K:0   Q:4", "#1", "E4     4        q     u", "#2"}));
    write("in/README.md", "# not MuseData\n");
    write("in/sub/notes.txt", "not MuseData either\n");

    const Run result = run("--batch out pt- in");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    const Report report = reportOf(result.out);
    const std::string scoreError = badError("in/sub/score.msd", kSecondPartLine - 1);
    EXPECT_EQ(report.lines, (std::vector<std::string>{
                                "ok      out/Upper.gmn",
                                "ok      out/a.gmn",
                                "failed  out/bad.gmn  " + badError("in/bad.msd"),
                                "ok      out/sub/score-p01.gmn",
                                "failed  out/sub/score-p02.gmn  " + scoreError,
                                "ok      out/sub/score-p03.gmn",
                                "ok      out/sub/warned.gmn",
                            }));
    EXPECT_EQ(report.failures, (std::vector<std::string>{"  out/bad.gmn  " + badError("in/bad.msd"),
                                                         "  out/sub/score-p02.gmn  " + scoreError}));
    EXPECT_EQ(report.warnings, std::vector<std::string>{"  2  unknown record type (in 1 conversion)"});
    EXPECT_EQ(report.summary, "files: 5, conversions: 7, converted: 5, failed: 2");
    // The subfolders of the input folder are kept; no temporary file is left, after a success or a
    // failure.
    EXPECT_EQ(
        namesIn(path("out")),
        (std::vector<std::string>{"Upper.gmn", "Upper.log", "a.gmn", "a.log", "bad.log", "sub/score-p01.gmn",
                                  "sub/score-p01.log", "sub/score-p02.log", "sub/score-p03.gmn",
                                  "sub/score-p03.log", "sub/warned.gmn", "sub/warned.log"}));

    EXPECT_EQ(file("out/a.gmn"), convertedAlone(kSingle, {"pt-"}));
    EXPECT_EQ(file("out/Upper.gmn"), convertedAlone(kOtherSingle, {"pt-"}));
    for (const std::size_t i : {0u, 2u}) {
        const std::string name = "out/sub/score-p0" + std::to_string(i + 1) + ".gmn";
        EXPECT_EQ(file(name), convertedAlone(kScoreParts[i], {"pt-"})) << name;
        EXPECT_NE(file(name), convertedAlone(kScoreParts[i], {"pt+"}))
            << "the option pt- did not reach " << name;
    }
    // The log of a part names the file and where the part begins; its line numbers count in the part.
    EXPECT_EQ(file("out/sub/score-p02.log"), "reading file: in/sub/score.msd, part 2 from line 16\n" +
                                                 kBadLog + "\nINFORMATION:parsing of input file abborted\n");
    EXPECT_EQ(file("out/sub/score-p03.log").rfind("reading file: in/sub/score.msd, part 3 from line 31\n", 0),
              0u);
}

TEST_F(BatchTest, ARunRepeatedWritesTheSameBytes) {
    write("in/a.msd", kSingle);
    write("in/bad.msd", kBad);
    write("in/score.msd", kScore);
    EXPECT_EQ(run("--batch out bm in").status, 1);
    const std::map<std::string, std::string> first = filesIn(path("out"));
    EXPECT_EQ(run("--batch out bm in").status, 1);
    EXPECT_TRUE(filesIn(path("out")) == first);
}

struct BatchCase {
    const char* what;
    std::string arguments;
    int status;
    std::vector<std::string> lines;
    std::string summary;
};

TEST_F(BatchTest, ExitStatusAndReportOfEachRun) {
    write("in/a.msd", kSingle);
    write("in/bad.msd", kBad);
    write("again/a.msd", kOtherSingle);
    write("single.md", kOtherSingle);
    write("score.msd", kScore);
    write("empty/notes.txt", "not MuseData\n");
    const BatchCase cases[] = {
        {"every file converts; a file named directly counts whatever its extension",
         "--batch out1 in/a.msd single.md",
         0,
         {"ok      out1/a.gmn", "ok      out1/single.gmn"},
         "files: 2, conversions: 2, converted: 2, failed: 0"},
        {"one failure makes the status 1",
         "--batch out2 in/bad.msd in/a.msd",
         1,
         {"failed  out2/bad.gmn  " + badError("in/bad.msd"), "ok      out2/a.gmn"},
         "files: 2, conversions: 2, converted: 1, failed: 1"},
        {"a file named twice is converted once",
         "--batch out3 in/a.msd ./in/a.msd ./in/../in/a.msd",
         0,
         {"ok      out3/a.gmn"},
         "files: 1, conversions: 1, converted: 1, failed: 0"},
        {"a second input of the same name does not overwrite the first's output",
         "--batch out4 in/a.msd again",
         1,
         {"ok      out4/a.gmn",
          "failed  out4/a.gmn  again/a.msd: an earlier input of this run has the same output name"},
         "files: 2, conversions: 2, converted: 1, failed: 1"},
        {"an OUTDIR with a trailing slash",
         "--batch out5/ bn score.msd",
         1,
         {"ok      out5/score-p01.gmn",
          "failed  out5/score-p02.gmn  " + badError("score.msd", kSecondPartLine - 1),
          "ok      out5/score-p03.gmn"},
         "files: 1, conversions: 3, converted: 2, failed: 1"},
        {"a file found in a folder keeps the subfolders below that folder; one named before is not found "
         "again",
         "--batch out7 in/a.msd . in/bad.msd",
         1,
         {"ok      out7/a.gmn", "ok      out7/again/a.gmn",
          "failed  out7/in/bad.gmn  " + badError("./in/bad.msd"), "ok      out7/score-p01.gmn",
          "failed  out7/score-p02.gmn  " + badError("./score.msd", kSecondPartLine - 1),
          "ok      out7/score-p03.gmn"},
         "files: 4, conversions: 6, converted: 4, failed: 2"},
        {"a folder without MuseData files",
         "--batch out6 empty",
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
    EXPECT_EQ(file("again/a.msd"), kOtherSingle);
}

TEST_F(BatchTest, AnOutputIsWrittenOnceAndNeverOverAnInput) {
    write("in/a.msd", kSingle);
    write("again/a.msd", kOtherSingle);
    write("in/x.gmn", kSingle);
    Run result = run("--batch out in/a.msd again/a.msd");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(file("out/a.gmn"), convertedAlone(kSingle, {}));
    EXPECT_EQ(file("out/a.log").rfind("reading file: in/a.msd\n", 0), 0u);

    result = run("--batch in in/x.gmn");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        reportOf(result.out).lines,
        (std::vector<std::string>{
            "failed  in/x.gmn  in/x.gmn: the output file in/x.gmn is the input file; nothing was written"}));
    EXPECT_EQ(file("in/x.gmn"), kSingle);
}

// Earlier versions held the parts of a score in OUTDIR/NAME-pNN.msd.tmp; such a file, left by a
// killed run or the user's, neither blocks a part nor is touched.
TEST_F(BatchTest, AFileAtAnOldTemporaryNameIsLeftAlone) {
    write("score.msd", kScore);
    write("out/score-p01.msd.tmp", "the user's");
    const Run result = run("--batch out score.msd");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        reportOf(result.out).lines,
        (std::vector<std::string>{"ok      out/score-p01.gmn",
                                  "failed  out/score-p02.gmn  " + badError("score.msd", kSecondPartLine - 1),
                                  "ok      out/score-p03.gmn"}));
    EXPECT_EQ(file("out/score-p01.msd.tmp"), "the user's");
}

TEST_F(BatchTest, AFailedConversionKeepsTheEarlierOutputAndNamesTheProblem) {
    write("in/a.msd", kSingle);
    write("in/bad.msd", kBad);
    write("in/nodivisions.msd", museFile({"$  K:0", "C4     4        q     u"}));
    write("in/empty.msd", "");
    write("out/bad.gmn", "from an earlier run");
    write("out/nodivisions.gmn", "from an earlier run");
    fs::create_directories(path("out/a.log"));
    const Run result = run("--batch out in");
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
    std::string arguments;
    std::string complaint;
};

TEST_F(BatchTest, BadUsageExitsWithTwoAndConvertsNothing) {
    write("in/a.msd", kSingle);
    write("file", "");
    const std::string needsFolder =
        "--batch needs an output folder: vostrel --batch OUTDIR [OPTION...] INPUT...";
    const UsageCase cases[] = {
        {"--batch", needsFolder},
        {"--batch ''", needsFolder},
        {"--batch bm in/a.msd", needsFolder},
        {"--batch out", "--batch needs at least one INPUT file or folder"},
        {"--batch out bm pt-", "--batch needs at least one INPUT file or folder"},
        {"--batch out missing.msd", "input \"missing.msd\" does not exist"},
        {"--batch out in/a.msd missing", "input \"missing\" does not exist"},
        {"--batch out bmx in/a.msd", "input \"bmx\" does not exist"},
        {"--batch out in/a.msd bm", "input \"bm\" does not exist"},
        {"--batch out ox.gmn in/a.msd",
         "\"ox.gmn\" is no file or folder, and option o cannot be used with --batch: every output is named "
         "after its input"},
        {"--log run.log --batch out in/a.msd",
         "--log cannot be used with --batch: each file's log goes into the output folder"},
        {"--batch file/out in/a.msd", "cannot create the output folder \"file/out\": Not a directory"},
    };
    for (const UsageCase& test : cases) {
        const Run result = run(test.arguments);
        EXPECT_EQ(result.status, 2) << test.arguments;
        EXPECT_EQ(result.err, "vostrel: " + test.complaint + " (see vostrel --help)\n") << test.arguments;
        EXPECT_EQ(result.out, "") << test.arguments;
        EXPECT_FALSE(fs::exists(path("out"))) << test.arguments;
    }
    EXPECT_FALSE(fs::exists(path("run.log")));
}

TEST_F(BatchTest, HelpDescribesBatchMode) {
    const Run result = run("--help");
    EXPECT_EQ(result.status, 0);
    for (const char* text :
         {"usage: vostrel [-o OUTPUT] [--log FILE] [OPTION...] INPUT",
          "vostrel --batch OUTDIR [OPTION...] INPUT...", "OUTDIR/NAME.gmn", "OUTDIR/SUB/NAME.gmn",
          "NAME-pNN.gmn", "\"/eof\"", "option o is refused", "On a terminal", "summary",
          "Exits with 0 when every file converted, 1 when any failed, and 2", "vostrel --batch out scores/"})
        EXPECT_NE(result.out.find(text), std::string::npos) << text;
}

#ifdef VOSTREL_MUSEDATA_DIR

const fs::path kScores = fs::path(VOSTREL_MUSEDATA_DIR) / "scores";
const fs::path kParts = fs::path(VOSTREL_MUSEDATA_DIR) / "parts";

// Each published score with the single-part files of its parts, in order.
const std::map<std::string, std::vector<std::string>> kPublishedParts = {
    {"beethoven-op018n1-01",
     {"op018n1-01-p1-violin1", "op018n1-01-p2-violin2", "op018n1-01-p3-viola", "op018n1-01-p4-cello"}},
    {"corelli-op1n01-01",
     {"corelli-op1n01-01-p01", "corelli-op1n01-01-p02", "corelli-op1n01-01-p03", "corelli-op1n01-01-p04",
      "corelli-op1n01-01-p05", "corelli-op1n01-01-p06"}},
    {"corelli-op2n09-01",
     {"corelli-op2n09-01-p01", "corelli-op2n09-01-p02", "corelli-op2n09-01-p03", "corelli-op2n09-01-p04",
      "corelli-op2n09-01-p05", "corelli-op2n09-01-p06"}},
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(ScoreSplitTest, TheScoresSplitIntoTheirPublishedParts) {
    for (const auto& [score, parts] : kPublishedParts) {
        const std::string text = readFile((kScores / (score + ".msd")).string());
        const std::vector<std::string_view> split = splitMultiPartFile(text);
        ASSERT_EQ(split.size(), parts.size()) << score;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string published = readFile((kParts / (parts[i] + ".msd")).string());
            if (score.rfind("corelli", 0) == 0) {
                // The Corelli parts were cut out of these scores.
                EXPECT_TRUE(split[i] == published) << parts[i];
                continue;
            }
            // The Beethoven parts are published on their own: they say "part 1 of 1" in two header
            // lines and end with "/eof" and "//" themselves.
            const std::vector<std::string> ours = linesOf(std::string(split[i]));
            std::vector<std::string> theirs = linesOf(published);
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

// The fifth part of each Corelli score only assigns MIDI channels: it holds no note.
const std::set<std::string> kPartsWithoutMusic = {"corelli-op1n01-01-p05", "corelli-op2n09-01-p05"};

TEST_F(BatchTest, EveryPartOfThePublishedScoresConvertsLikeItsPublishedPart) {
    Run result = run("--batch scores '" + kScores.string() + "'");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expected;
    std::string partFiles;
    for (const auto& [score, parts] : kPublishedParts) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string gmn = "scores/" + score + "-p0" + std::to_string(i + 1) + ".gmn";
            if (kPartsWithoutMusic.count(parts[i]) == 0)
                expected.push_back(kOk + gmn);
            else
                expected.push_back("failed  " + gmn + "  " + (kScores / (score + ".msd")).string() +
                                   ": no MuseData music found");
            partFiles += " '" + (kParts / (parts[i] + ".msd")).string() + "'";
        }
    }
    Report report = reportOf(result.out);
    EXPECT_EQ(report.lines, expected);
    EXPECT_EQ(report.summary, "files: 3, conversions: 16, converted: 14, failed: 2");

    result = run("--batch parts" + partFiles);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(reportOf(result.out).summary, "files: 16, conversions: 16, converted: 14, failed: 2");
    for (const auto& [score, parts] : kPublishedParts) {
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string ours = "scores/" + score + "-p0" + std::to_string(i + 1);
            const std::string theirs = "parts/" + parts[i];
            EXPECT_TRUE(file(ours + ".gmn") == file(theirs + ".gmn"))
                << ours << "\n"
                << lineDiff(file(theirs + ".gmn"), file(ours + ".gmn"));
            // The logs agree apart from the file names; the published Beethoven parts add a warning
            // for each of their own "/eof" and "//" lines.
            std::vector<std::string> expectedLog = linesOf(file(ours + ".log"));
            ASSERT_GE(expectedLog.size(), 2u) << ours;
            expectedLog.front() = "reading file: " + (kParts / (parts[i] + ".msd")).string();
            EXPECT_EQ(fs::exists(path(ours + ".gmn")), kPartsWithoutMusic.count(parts[i]) == 0) << ours;
            expectedLog.back() = "generating gmn-file " + theirs + ".gmn";
            if (score.rfind("beethoven", 0) == 0) {
                const int lines =
                    static_cast<int>(linesOf(readFile((kParts / (parts[i] + ".msd")).string())).size());
                const auto completed = std::find(expectedLog.begin(), expectedLog.end(),
                                                 "INFORMATION:parsing of input file completed");
                expectedLog.insert(completed,
                                   {"WARNING near line " + std::to_string(lines - 1) + ":unknown record type",
                                    "WARNING near line " + std::to_string(lines) + ":unknown record type"});
            }
            EXPECT_EQ(linesOf(file(theirs + ".log")), expectedLog) << ours;
        }
    }
}

#endif

} // namespace
} // namespace vostrel::test
