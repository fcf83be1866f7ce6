#include "EditionFreeTokens.h"
#include "TestSupport.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace vostrel {
namespace {

using namespace test;

namespace fs = std::filesystem;

// The files of the corpus that end with -1, with the message that ends their run.
const std::map<std::string, std::string> expectedFailures = {
    // A rest line with an "a" in column 12: columns 10-12 of a note line must be blank.
    {"corelli-op1n02-04-p01.msd", "ERROR near line 37:parse error"},
};

// The published multi-part files: each part ends with "/END" and "/eof", then the next part's header
// follows, whose lines the reader takes for records; reading stops at the first that fails.
const std::map<std::string, std::string> scoreFailures = {
    // A blank header line of the second part reads as a note line without a pitch.
    {"beethoven-op018n1-01.msd", "ERROR near line 1965 column 2:while parsing pitch information"},
    // "Augener/Chrysander", a header line of the second part, begins like a note A.
    {"corelli-op1n01-01.msd", "ERROR near line 139 column 1:while parsing pitch information"},
    {"corelli-op2n09-01.msd", "ERROR near line 230 column 1:while parsing pitch information"},
};

std::vector<fs::path> museDataFiles(const fs::path& directory) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        if (entry.path().extension() == ".msd")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The first line of the log that reports an error, or an empty text.
std::string errorLine(const std::string& log) {
    const std::size_t at = log.find("ERROR");
    return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

using CorpusTest = VostrelTest;

TEST_F(CorpusTest, EveryPartConvertsAsExpectedAndTwiceTheSame) {
    const fs::path output = VOSTREL_TEST_CORPUS_OUTPUT_DIR;
    fs::remove_all(output);
    fs::create_directories(output);
    const std::vector<fs::path> files = museDataFiles(VOSTREL_TEST_CORPUS_DIR);
    ASSERT_FALSE(files.empty());
    std::ofstream converted(output / "converted.list");
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const std::string gmn = (output / file.stem()).string() + ".gmn";
        const std::string log = (output / file.stem()).string() + ".log";
        const auto failure = expectedFailures.find(name);
        const int expected = failure == expectedFailures.end() ? 0 : -1;
        const int result = runVostrun({"o" + gmn, file.string()}, log);
        EXPECT_EQ(result, expected) << name;
        EXPECT_EQ(errorLine(readFile(log)), expected == 0 ? "" : failure->second) << name;
        EXPECT_EQ(Record::liveCount(), 0) << name;
        if (result != 0)
            continue;
        converted << gmn << "\n";
        const std::string again = (output / file.stem()).string() + ".again.gmn";
        runVostrun({"o" + again, file.string()}, log);
        EXPECT_TRUE(readFile(again) == readFile(gmn)) << name << " converts to other bytes the second time";
        fs::remove(again);
        // With the edition's marks: the same notes, rests and bar lines, only tags added.
        const std::string marked = (output / file.stem()).string() + ".e.gmn";
        EXPECT_EQ(runVostrun({"e+", "o" + marked, file.string()}, log), 0) << name;
        runVostrun({"e-", "o" + again, file.string()}, log);
        converted << marked << "\n";
        const std::vector<std::string> plain = editionFreeTokens(readFile(gmn));
        EXPECT_FALSE(plain.empty()) << name;
        EXPECT_TRUE(editionFreeTokens(readFile(marked)) == plain)
            << name << " with the edition's marks has other notes";
        EXPECT_TRUE(readFile(again) == readFile(gmn))
            << name << " converts to other bytes after a run with the marks";
        fs::remove(again);
    }
    for (const auto& [name, message] : expectedFailures)
        EXPECT_TRUE(fs::exists(fs::path(VOSTREL_TEST_CORPUS_DIR) / name)) << name << " is not in the corpus";
}

TEST_F(CorpusTest, MultiPartScoresStopAtTheSecondPartsHeader) {
    const fs::path scores = fs::path(VOSTREL_TEST_CORPUS_DIR).parent_path() / "scores";
    TemporaryFolder dir;
    for (const auto& [name, message] : scoreFailures) {
        const std::string log = dir.file("run.log");
        EXPECT_EQ(runVostrun({"o" + dir.file("out.gmn"), (scores / name).string()}, log), -1) << name;
        EXPECT_EQ(errorLine(readFile(log)), message) << name;
        EXPECT_FALSE(fs::exists(dir.file("out.gmn"))) << name;
    }
}

} // namespace
} // namespace vostrel
