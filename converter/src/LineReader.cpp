#include "LineReader.h"

#include "Columns.h"

namespace vostrel {

LineStatus readLine(std::FILE* input, char* line) {
    int count = 0;
    bool readAnything = false;
    for (;;) {
        int c = std::getc(input);
        if (c == EOF)
            break;
        readAnything = true;
        if (c == '\n')
            break;
        if (c == '\r') {
            // A carriage return alone ends a line too (classic Mac OS files); before a line feed, the
            // two are one line end.
            const int following = std::getc(input);
            if (following != '\n' && following != EOF)
                std::ungetc(following, input);
            break;
        }
        if (count < kLineColumns)
            line[count++] = static_cast<char>(c);
    }
    if (std::ferror(input))
        return LineStatus::Failed;
    if (!readAnything)
        return LineStatus::EndOfFile;
    bool zeroSeen = false;
    for (int column = 0; column < kLineColumns; ++column) {
        zeroSeen = zeroSeen || column >= count || line[column] == '\0';
        if (zeroSeen)
            line[column] = ' ';
    }
    line[kLineColumns] = '\0';
    return LineStatus::Read;
}

} // namespace vostrel
