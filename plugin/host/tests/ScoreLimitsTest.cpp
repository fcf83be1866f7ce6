#include "ScoreLimits.h"
#include "ScoreInput.h"

#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kelvane::host {
namespace {

namespace fs = std::filesystem;
using testsupport::repeated;

// A part of one measure of sixteenth notes, written without a blank, as densely as MusicXML comes:
// 8.4 bytes for each element and piece of text.
std::string compactNotes(std::size_t notes) {
    return "<score-partwise><part id=\"P1\"><measure><attributes><divisions>4</divisions></attributes>" +
           repeated(
               "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice>"
               "<type>16th</type></note>",
               notes) +
           "</measure></part></score-partwise>";
}

TEST(ScoreLimits, ReadsMusicXmlAsDenseAsRealFilesAre) {
    EXPECT_EQ(markupBeyondLimit(compactNotes(150000)), std::nullopt); // 15 MB, 1.8 million nodes
}

// An element and a piece of text in every 5 bytes ("<a/>x"): its XML tree would take 26 bytes for
// each byte. Counted as the tree would hold it: blanks between elements and "=" inside quotes are
// nothing, every attribute is one.
TEST(ScoreLimits, RefusesMoreMarkupThanOneForEverySixBytes) {
    struct Case {
        std::string text;
        std::size_t count;
    };
    const Case cases[] = {
        {repeated("<a/>x", 1600000), 3200000},
        {repeated("<a b='=' c=\"=\"/>", 2000000), 6000000},
        {"<r>" + repeated("<a/> ", 3200000) + "</r>", 3200001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markupBeyondLimit(c.text),
                  std::to_string(c.count) + " elements, attributes and pieces of text in " +
                      std::to_string(c.text.size()) +
                      " bytes are more than the host reads (one for every 6 bytes and 524288 more)")
            << c.text.substr(0, 20);
    }
    EXPECT_EQ(markupBeyondLimit(repeated("<a/>", 524288 * 3 / 2)), std::nullopt); // 786432 <= 524288 + 524288
}

fs::path testFile(const std::string& name) {
    const fs::path path = fs::path(KELVANE_TEST_HOST_OUTPUT_DIR) / "limits" / name;
    fs::create_directories(path.parent_path());
    fs::remove(path);
    return path;
}

// Files larger than the host reads are refused by their size, or after reading as much as it reads of
// an endless one, naming the limit.
TEST(ScoreLimits, RefusesScoreFilesLargerThanItReads) {
    const fs::path sparse = testFile("large.musicxml");
    std::ofstream(sparse) << "<score-partwise>";
    fs::resize_file(sparse, (std::uintmax_t{256} << 20) + 1);
    const fs::path json = testFile("large.json");
    std::ofstream(json) << "{" << std::string(std::size_t{2} << 20, ' ') << "}";
    const std::pair<std::string, std::string> cases[] = {
        {sparse.string(), ": larger than 256 MiB, the most a MusicXML file may have; refused"},
        {json.string(), ": larger than 2 MiB, the most a JSON score file may have; refused"},
        {"/dev/zero", ": larger than 2 MiB, the most a JSON score file may have; refused"},
    };
    for (const auto& [path, error] : cases) {
        const ScoreFileResult read = readScore(path);
        EXPECT_FALSE(read.score);
        EXPECT_EQ(read.error, path + error);
    }
}

// The root file of a compressed MusicXML file is held to the same limits (16 MiB of "<a/>" in 17 KB).
TEST(ScoreLimits, HoldsTheRootFileOfAnMxlToThem) {
    const fs::path path = testFile("elements.mxl");
    const std::string container =
        R"(<container><rootfiles><rootfile full-path="s.xml"/></rootfiles></container>)";
    const std::string root = "<score-partwise>" + repeated("<a/>", 4 << 20) + "</score-partwise>";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_file_add(archive, "META-INF/container.xml",
                 zip_source_buffer(archive, container.data(), container.size(), 0), 0);
    zip_file_add(archive, "s.xml", zip_source_buffer(archive, root.data(), root.size(), 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
    const ScoreFileResult read = readScore(path.string());
    EXPECT_FALSE(read.score);
    EXPECT_EQ(read.error, path.string() +
                              ": 4194305 elements, attributes and pieces of text in 16777249 bytes are "
                              "more than the host reads (one for every 6 bytes and 524288 more)");
}

} // namespace
} // namespace kelvane::host
