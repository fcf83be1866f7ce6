// kelvane-host on score files made to cost much: each is exported or refused, never an abort, within
// 64 MiB and 20 bytes for each byte of its text.

#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace kelvane::host {
namespace {

namespace fs = std::filesystem;
using testsupport::repeated;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool peakMeasured = false; // AddressSanitizer's own memory would be counted
#else
constexpr bool peakMeasured = true;
#endif

struct MeasuredRun {
    int status = -1; // -1 when a signal ended it
    long peakKiB = 0;
    std::string err;
};

// Runs kelvane-host on score with its standard error in a file, its address space limited to
// `space` bytes unless that is 0; the peak is its resident memory.
MeasuredRun runHost(const fs::path& score, const fs::path& folder, rlim_t space = 0) {
    const std::string program = KELVANE_TEST_HOST_PROGRAM;
    const std::string input = score.string();
    const std::string output = (folder / "out.gmn").string();
    const std::string errors = (folder / "stderr.txt").string();
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        const rlimit limit{space, space};
        if (space != 0) {
            setrlimit(RLIMIT_AS, &limit);
        }
        const char* const words[] = {program.c_str(), input.c_str(), "-o", output.c_str(), nullptr};
        execv(program.c_str(), const_cast<char* const*>(words));
        _exit(127);
    }
    MeasuredRun run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKiB = usage.ru_maxrss;
    run.err = testsupport::readFile(errors);
    return run;
}

const std::string partList =
    "<part-list><score-part id=\"P1\"><part-name>A</part-name></score-part></part-list>";

// A score-partwise text of one part whose first measure holds a whole note and then `rest`.
std::string firstMeasureWith(const std::string& rest) {
    return "<score-partwise>" + partList +
           "<part "
           "id=\"P1\"><measure><attributes><divisions>1</divisions></attributes><note><pitch><step>C</step>"
           "<octave>4</octave></pitch><duration>4</duration></note>" +
           rest + "</measure></part></score-partwise>";
}

// 2500 measures of sixteenth notes written without a blank, 4 MB.
std::string denseNotes() {
    const std::string measure =
        "<measure>" +
        repeated("<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice>"
                 "<type>16th</type></note>",
                 16) +
        "</measure>";
    return "<score-partwise>" + partList +
           "<part id=\"P1\"><measure><attributes><divisions>4</divisions></attributes><note><rest/>"
           "<duration>16</duration></note></measure>" +
           repeated(measure, 2500) + "</part></score-partwise>";
}

// 8 staves of 32767 measures, every layer empty: the most staff measures a score holds, in 0.5 MB.
std::string staffMeasures() {
    std::string measures = repeated("{\"meter\":\"4/4\"},", 32767);
    measures.pop_back();
    std::string staves = repeated("{\"layers\":[[],[],[],[]]},", 8);
    staves.pop_back();
    return "{\"measures\":[" + measures + "],\"staves\":[" + staves + "]}";
}

void writeMxl(const fs::path& path, const std::string& root) {
    const std::string container =
        R"(<container><rootfiles><rootfile full-path="s.xml"/></rootfiles></container>)";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_file_add(archive, "META-INF/container.xml",
                 zip_source_buffer(archive, container.data(), container.size(), 0), 0);
    zip_file_add(archive, "s.xml", zip_source_buffer(archive, root.data(), root.size(), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
}

struct CostlyScore {
    const char* name;
    std::string text;
    int status;              // 0 exported, 2 refused
    const char* message;     // part of standard error
    bool compressed = false; // written as the root file of an .mxl
};

TEST(HostLimits, EveryScoreFileIsExportedOrRefusedWithinItsMemory) {
    const fs::path folder = fs::path(KELVANE_TEST_HOST_OUTPUT_DIR) / "host-limits";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const CostlyScore scores[] = {
        {"elements.mxl", firstMeasureWith(repeated("<a/>", 4 << 20)), 2, "are more than the host reads",
         true},
        {"text-and-elements.musicxml", firstMeasureWith(repeated("<a/>x       ", 700000)), 0, ""},
        {"nesting.musicxml", firstMeasureWith(repeated("<a>", 500000) + repeated("</a>", 500000)), 0, ""},
        {"dense-notes.musicxml", denseNotes(), 0, ""},
        {"staff-measures.json", staffMeasures(), 0, ""},
        {"nesting.json", repeated("[", 1 << 20) + repeated("]", 1 << 20), 2, "expected an object"},
    };
    for (const CostlyScore& score : scores) {
        SCOPED_TRACE(score.name);
        const fs::path path = folder / score.name;
        if (score.compressed) {
            writeMxl(path, score.text);
        } else {
            std::ofstream(path, std::ios::binary) << score.text;
        }
        const MeasuredRun run = runHost(path, folder);
        EXPECT_EQ(run.status, score.status) << run.err;
        EXPECT_NE(run.err.find(score.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("out of memory"), std::string::npos) << run.err;
        if (peakMeasured) {
            EXPECT_LE(run.peakKiB, 64 * 1024 + 20 * static_cast<long>(score.text.size() / 1024));
        }
    }
    const MeasuredRun endless = runHost("/dev/zero", folder);
    EXPECT_EQ(endless.status, 2);
    EXPECT_EQ(endless.err,
              "kelvane-host: /dev/zero: larger than 2 MiB, the most a JSON score file may have; refused\n");
    if (peakMeasured) {
        EXPECT_LE(endless.peakKiB, 64 * 1024 + 20 * 2 * 1024);
    }
}

// Whatever the memory, reading either succeeds or says "out of memory" with the file's name.
TEST(HostLimits, RunningOutOfMemoryIsARefusalNamingTheFile) {
    if (!peakMeasured) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any of these limits";
    }
    const fs::path folder = fs::path(KELVANE_TEST_HOST_OUTPUT_DIR) / "host-memory";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path score = folder / "dense-notes.musicxml";
    std::ofstream(score, std::ios::binary) << denseNotes();
    bool refused = false;
    for (rlim_t mebibytes = 24; mebibytes <= 96; mebibytes += 8) {
        SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
        const MeasuredRun run = runHost(score, folder, mebibytes << 20);
        ASSERT_NE(run.status, -1) << run.err;
        if (run.status == 2) {
            EXPECT_EQ(run.err,
                      "kelvane-host: " + score.string() + ": out of memory while reading the score file\n");
            refused = true;
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
        }
    }
    EXPECT_TRUE(refused) << "no limit was low enough";
}

} // namespace
} // namespace kelvane::host
