#include "MxlContainer.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::host {
namespace {

const std::string containerXml =
    R"(<?xml version="1.0"?><container><rootfiles><rootfile full-path="score.xml"/></rootfiles></container>)";
const std::string scoreXml =
    "<score-partwise><part id=\"P1\"><measure><note><pitch><step>C</step>"
    "<octave>5</octave></pitch><duration>4</duration></note></measure></part></score-partwise>";

// The bytes of a zip containerXml of the entries (name, content), each stored or compressed.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries, bool stored) {
    const std::filesystem::path path = std::filesystem::path(KELVANE_TEST_HOST_OUTPUT_DIR) / "mxl-crc.zip";
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    EXPECT_NE(archive, nullptr) << error;
    for (const auto& [name, content] : entries) {
        const zip_int64_t index = zip_file_add(
            archive, name.c_str(), zip_source_buffer(archive, content.data(), content.size(), 0), 0);
        EXPECT_GE(index, 0);
        EXPECT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                           stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0),
                  0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string crcOf(const std::string& text) {
    char hex[11];
    std::snprintf(hex, sizeof hex, "0x%08lX",
                  crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uInt>(text.size())));
    return hex;
}

// Replaces the first `from` in the bytes (an entry's stored data) by `to`, of the same length.
std::string damaged(std::string bytes, const std::string& from, const std::string& to) {
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return bytes.replace(at, from.size(), to);
}

TEST(MxlContainer, ReadsTheRootFileOfASoundContainer) {
    for (bool stored : {true, false}) {
        const MxlRootFile root = readMxlRootFile(
            zipOf({{"META-INF/container.xml", containerXml}, {"score.xml", scoreXml}}, stored), "t.mxl");
        EXPECT_EQ(root.text, scoreXml) << root.error;
    }
}

// A byte changed in a stored entry (a C5 become a D5) is found by the entry's CRC-32, in the root file
// and in the container's description alike.
TEST(MxlContainer, RefusesAStoredEntryWhoseCrcDoesNotMatch) {
    const std::string bytes =
        zipOf({{"META-INF/container.xml", containerXml}, {"score.xml", scoreXml}}, true);
    const std::string otherScore = damaged(scoreXml, "<step>C</step>", "<step>D</step>");
    MxlRootFile root = readMxlRootFile(damaged(bytes, "<step>C</step>", "<step>D</step>"), "t.mxl");
    EXPECT_FALSE(root.text);
    EXPECT_EQ(root.error, "t.mxl: the entry score.xml is damaged: its CRC-32 is " + crcOf(otherScore) +
                              ", the container's directory says " + crcOf(scoreXml) + "; refused");

    const std::string otherContainer = damaged(containerXml, "score.xml", "score.xmL");
    root = readMxlRootFile(damaged(bytes, "score.xml\"", "score.xmL\""), "t.mxl");
    EXPECT_FALSE(root.text);
    EXPECT_EQ(root.error, "t.mxl: the entry META-INF/container.xml is damaged: its CRC-32 is " +
                              crcOf(otherContainer) + ", the container's directory says " +
                              crcOf(containerXml) + "; refused");
}

// A compressed entry whose data is damaged does not inflate, and says so.
TEST(MxlContainer, RefusesACompressedEntryThatCannotBeInflated) {
    std::string bytes = zipOf({{"META-INF/container.xml", containerXml}, {"score.xml", scoreXml}}, false);
    const std::size_t data = bytes.find("score.xml") + 9; // the local header of score.xml ends there
    bytes[data + 10] = static_cast<char>(bytes[data + 10] ^ 0x55);
    const MxlRootFile root = readMxlRootFile(bytes, "t.mxl");
    EXPECT_FALSE(root.text);
    EXPECT_EQ(root.error.rfind("t.mxl: the entry score.xml ", 0), 0u) << root.error;
}

} // namespace
} // namespace kelvane::host
