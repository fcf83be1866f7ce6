#include "pipeline/MultiPartFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vostrel::cli {
namespace {

struct SplitCase {
    const char* what;
    // Owned by the table, so the views taken from it stay valid during the comparison.
    std::string text;
    std::vector<std::string> parts;
};

const SplitCase splitCases[] = {
    {"a text without /eof is one part", "a\r\n/END\r\n", {"a\r\n/END\r\n"}},
    {"parts keep their CR LF line ends; /eof and // are left out",
     "a\r\n/END\r\n/eof\r\nb\r\n/END\r\n/eof\r\n//\r\n",
     {"a\r\n/END\r\n", "b\r\n/END\r\n"}},
    {"LF line ends", "a\n/eof\nb\n", {"a\n", "b\n"}},
    {"a last part without /eof and without a final line end", "a\n/eof\nb", {"a\n", "b"}},
    {"every // line at the end is dropped, with or without its line end",
     "a\r\n/eof\r\nb\r\n//\r\n//",
     {"a\r\n", "b\r\n"}},
    {"a single part loses its // lines too", "a\n//\n", {"a\n"}},
    {"a // line that does not end the text stays", "a\n//\nb\n/eof\nc\n", {"a\n//\nb\n", "c\n"}},
    {"empty parts and parts of blanks and line ends are skipped",
     "/eof\na\n/eof\n/eof\n  \t\r\n\r\n/eof\nb\n/eof\n",
     {"a\n", "b\n"}},
    {"blanks after /eof do not change it", "a\n/eof  \r\nb\n", {"a\n", "b\n"}},
    {"only a line /eof separates",
     "a\n /eof\n/eofx\n/EOF\n/eof/\nb\n",
     {"a\n /eof\n/eofx\n/EOF\n/eof/\nb\n"}},
    {"a carriage return alone ends a line", "a\rb\n/eof\nc\n", {"a\rb\n", "c\n"}},
    {"CR line ends (classic Mac OS)", "a\r/END\r/eof\rb\r/eof\r//\r", {"a\r/END\r", "b\r"}},
    {"an empty text has no parts", "", {}},
    {"a text of // lines has no parts", "//\r\n//\r\n", {}},
    {"what follows the final // line is the trailer, no part",
     "a\r\n/END\r\n/eof\r\nb\r\n/END\r\n/eof\r\n//\r\n@@@OPS: 1\r\n@@@ONM: 2\r\n",
     {"a\r\n/END\r\n", "b\r\n/END\r\n"}},
    {"a trailer after two // lines", "a\n/eof\nb\n//\n//\n@@@COM: x", {"a\n", "b\n"}},
};

TEST(MultiPartFileTest, SplitsAtEofLinesByteForByte) {
    for (const SplitCase& test : splitCases) {
        const std::vector<std::string_view> parts = splitMultiPartFile(test.text);
        EXPECT_EQ(std::vector<std::string>(parts.begin(), parts.end()), test.parts) << test.what;
    }
}

TEST(MultiPartFileTest, TheTrailerFollowsTheFinalDoubleSlashLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string trailer;
    };
    const Case cases[] = {
        {"reference records after //", "a\r\n/eof\r\n//\r\n@@@OPS: 1\r\n@@@ONM: 2\r\n",
         "@@@OPS: 1\r\n@@@ONM: 2\r\n"},
        {"the last of several // lines", "a\n/eof\n//\nx\n//\ny", "y"},
        {"nothing after //", "a\n/eof\n//\n", ""},
        {"no // at all", "a\n/eof\nb\n", ""},
        {"a // line followed by a further part is no end", "a\n//\nb\n/eof\nc\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(multiPartTrailer(c.text)), c.trailer) << c.what;
}

TEST(MultiPartFileTest, FirstLineOfAPart) {
    const std::string text = "a\r\n/eof\r\nb\rc\n/eof\nd\n";
    const std::vector<std::string_view> parts = splitMultiPartFile(text);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(firstLineOf(text, parts[0]), 1);
    EXPECT_EQ(firstLineOf(text, parts[1]), 3);
    EXPECT_EQ(firstLineOf(text, parts[2]), 6);
}

TEST(MultiPartFileTest, PartsAreViewsIntoTheText) {
    const std::string text = "a\n/eof\nb\n";
    const std::vector<std::string_view> parts = splitMultiPartFile(text);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].data(), text.data());
    // The second part starts behind "a\n" with 2 characters and "/eof\n" with 5, hence at offset
    // 7. Equal pointers prove that nothing was copied.
    EXPECT_EQ(parts[1].data(), text.data() + 7);
}

} // namespace
} // namespace vostrel::cli
