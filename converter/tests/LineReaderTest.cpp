#include "LineReader.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

class LineReaderTest : public VostrelTest {
protected:
    // The lines read from a file holding the bytes, each without its trailing blanks.
    std::vector<std::string> readAll(const std::string& bytes) {
        TemporaryFolder dir;
        writeFile(dir.file("in.md"), bytes);
        std::FILE* input = std::fopen(dir.file("in.md").c_str(), "rt");
        std::vector<std::string> lines;
        char line[81];
        LineReader reader(input);
        LineStatus status;
        while ((status = reader.readLine(line)) == LineStatus::read) {
            EXPECT_EQ(std::string(line).size(), 80u) << "every line is 80 columns wide";
            std::string text(line);
            text.erase(text.find_last_not_of(' ') + 1);
            lines.push_back(text);
        }
        EXPECT_EQ(status, LineStatus::endOfFile);
        std::fclose(input);
        return lines;
    }
};

TEST_F(LineReaderTest, LineEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"line feeds", "ab\ncd\n", {"ab", "cd"}},
        {"carriage return and line feed", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"mixed", "ab\r\ncd\nef\r\n", {"ab", "cd", "ef"}},
        {"last line without an end", "ab\r\ncd", {"ab", "cd"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"carriage returns alone (classic Mac OS)", "ab\rcd\r", {"ab", "cd"}},
        {"a lone carriage return ends a line", "a\rb\n", {"a", "b"}},
        {"empty lines between carriage returns", "a\r\r\rb", {"a", "", "", "b"}},
        {"carriage return, then carriage return and line feed", "a\r\r\nb\n", {"a", "", "b"}},
        {"a carriage return at the end of the file", "ab\r", {"ab"}},
        {"a zero character ends the text", std::string("ab\0cd\n", 6), {"ab"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAll(c.bytes), c.lines) << c.name;
}

TEST_F(LineReaderTest, ColumnsAfterTheEightiethAreDropped) {
    const std::string eighty(80, 'x');
    EXPECT_EQ(readAll(eighty + "\r\nnext\r\n"), (std::vector<std::string>{eighty, "next"}));
    EXPECT_EQ(readAll(eighty + "tail of a long comment\r\nnext\r\n"),
              (std::vector<std::string>{eighty, "next"}));
    EXPECT_EQ(readAll(std::string(200, 'y') + "\n"), std::vector<std::string>{std::string(80, 'y')});
}

TEST_F(LineReaderTest, LinesAcrossTheEndOfABlock) {
    // A carriage return as the last byte of a block and its line feed as the first of the next are
    // one line end.
    const std::string first(LineReader::blockSize - 1, 'a');
    EXPECT_EQ(readAll(first + "\r\nb\r\n"), (std::vector<std::string>{std::string(80, 'a'), "b"}));
    // Lines of every length from 0 to 99, so that the ends of the blocks fall on every place of a line
    // and of its line end.
    std::string bytes;
    std::vector<std::string> lines;
    while (bytes.size() < 3 * LineReader::blockSize) {
        for (std::size_t length = 0; length < 100; ++length) {
            const std::string text(length, static_cast<char>('a' + length % 26));
            bytes += text + (length % 3 == 0 ? "\r\n" : length % 3 == 1 ? "\n" : "\r");
            lines.push_back(text.substr(0, 80));
        }
    }
    EXPECT_EQ(readAll(bytes), lines);
}

TEST_F(LineReaderTest, AReadErrorFails) {
    TemporaryFolder dir;
    // Reading a directory opens fine on this platform but fails on the first read.
    std::FILE* input = std::fopen(dir.path().string().c_str(), "rt");
    ASSERT_NE(input, nullptr);
    char line[81];
    EXPECT_EQ(LineReader(input).readLine(line), LineStatus::failed);
    std::fclose(input);
}

} // namespace
} // namespace vostrel
