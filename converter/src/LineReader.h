#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace vostrel {

enum class LineStatus { read, endOfFile, failed };

// Reads the lines of a MuseData file, a block of the stream at a time, into 80-column lines (81
// characters with the terminating zero). A line ends with a line feed, a carriage return followed by
// a line feed, or a carriage return alone, on every platform. Characters after column 80 are dropped;
// from the line end, or from a zero character, on the columns are blanks. The stream stays the
// caller's.
class LineReader {
public:
    // Bytes read from the stream at a time.
    static constexpr std::size_t blockSize = 16 * 1024;

    explicit LineReader(std::FILE* input);

    // The next line; EndOfFile when nothing was left to read, Failed on a read error.
    LineStatus readLine(char* line);

private:
    // Reads the next block; false at the end of the stream or on a read error.
    bool fill();
    // Takes the line feed that follows a carriage return, also from the next block.
    void skipLineFeed();

    std::FILE* input_;
    std::unique_ptr<char[]> block_;
    std::size_t position_ = 0;
    std::size_t size_ = 0;
};

} // namespace vostrel
