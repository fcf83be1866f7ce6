#include "testsupport/TextFiles.h"

#include "testsupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace testsupport {
namespace {

TEST(TextFiles, SplitLinesDropsLineFeedsButKeepsCarriageReturns) {
    using Lines = std::vector<std::string>;
    // A line feed ends a line rather than separating two: "a\n" gives one line, "\n" one empty
    // line and "" none.
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"\n", {""}},
        {"a\r\nb\r\n", {"a\r", "b\r"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

TEST(TextFiles, RepeatsAPiece) {
    EXPECT_EQ(testsupport::repeated("ab", 3), "ababab");
    EXPECT_EQ(testsupport::repeated("ab", 0), "");
    EXPECT_EQ(testsupport::repeated("", 5), "");
}

TEST(TextFiles, WritesAndReadsEveryByte) {
    TemporaryFolder folder;
    // The explicit length of 6 keeps the bytes from the embedded zero on; without it the string
    // would stop after "a\r\n".
    const std::string bytes("a\r\n\0\xff\n", 6);
    writeFile(folder.file("bytes"), bytes);
    EXPECT_EQ(readFile(folder.file("bytes")), bytes);
    EXPECT_EQ(readBytes(folder.file("bytes")), (std::vector<std::uint8_t>{'a', '\r', '\n', 0, 0xff, '\n'}));
}

TEST(TextFiles, NamesTheFileThatCannotBeReadOrWritten) {
    TemporaryFolder folder;
    const std::string missing = folder.file("missing");
    try {
        readFile(missing);
        // Reached only when readFile does not throw, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "read a missing file";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot read " + missing);
    }
    EXPECT_THROW(writeFile(folder.file("no-folder/file"), "text"), std::runtime_error);
}

TEST(TemporaryFolder, IsAFreshFolderRemovedWithItsFiles) {
    // Declared outside the inner block so that the path outlives the folder, whose destructor runs
    // before the last check.
    std::filesystem::path kept;
    {
        TemporaryFolder folder;
        TemporaryFolder other;
        kept = folder.path();
        EXPECT_NE(folder.path(), other.path());
        EXPECT_TRUE(std::filesystem::is_directory(kept));
        EXPECT_TRUE(std::filesystem::is_empty(kept));
        std::filesystem::create_directories(kept / "sub");
        writeFile(folder.file("sub/file"), "text");
        EXPECT_EQ(folder.file("sub/file"), (kept / "sub/file").string());
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

} // namespace
} // namespace testsupport
