#include "LineReader.h"

#include "Columns.h"

#include <algorithm>
#include <cstring>

namespace vostrel {

LineReader::LineReader(std::FILE* input) : input_(input), block_(std::make_unique<char[]>(blockSize)) {}

bool LineReader::fill() {
    position_ = 0;
    size_ = std::fread(block_.get(), 1, blockSize, input_);
    return size_ != 0;
}

void LineReader::skipLineFeed() {
    if ((position_ < size_ || fill()) && block_[position_] == '\n')
        ++position_;
}

LineStatus LineReader::readLine(char* line) {
    int count = 0;
    bool readAnything = false;
    while (position_ < size_ || fill()) {
        readAnything = true;
        const char* start = block_.get() + position_;
        const char* end = block_.get() + size_;
        const char* stop = start;
        while (stop != end && *stop != '\n' && *stop != '\r')
            ++stop;
        const int taken = std::min(static_cast<int>(stop - start), lineColumns - count);
        std::memcpy(line + count, start, static_cast<std::size_t>(taken));
        count += taken;
        position_ = static_cast<std::size_t>(stop - block_.get());
        if (stop == end)
            continue;
        ++position_;
        // A carriage return alone ends a line too (classic Mac OS files); before a line feed, the two
        // are one line end.
        if (*stop == '\r')
            skipLineFeed();
        break;
    }
    if (std::ferror(input_))
        return LineStatus::failed;
    if (!readAnything)
        return LineStatus::endOfFile;
    const int text = static_cast<int>(std::find(line, line + count, '\0') - line);
    std::fill(line + text, line + lineColumns, ' ');
    line[lineColumns] = '\0';
    return LineStatus::read;
}

} // namespace vostrel
