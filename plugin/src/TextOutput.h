#pragma once

#include "OutputBuffer.h"
#include "TextBuffer.h"

#include <cstdint>
#include <cstdio>

namespace kelvane {

// The export's way to its file: the text buffer in which pieces are formatted, and the
// OutputBuffer through which every piece is written. Every text function writes through it.
// Owns neither the file nor the OutputBuffer.
class TextOutput {
public:
    TextOutput(std::FILE* file, OutputBuffer& buffer) : file_(file), outputBuffer_(buffer) {}

    // Writes a NUL-terminated text.
    void write(const char* text);

    // Formats into the text buffer (cut at its size) and writes the result.
    void writeFormatted(const char* pattern, ...) __attribute__((format(printf, 2, 3)));

    // Hold operations of the OutputBuffer on this export's file.
    void placeHold(std::int32_t id);
    bool insertAtHold(std::int32_t id, const char* text);
    void releaseHold(std::int32_t id);

private:
    std::FILE* file_;
    OutputBuffer& outputBuffer_;
    TextBuffer buffer_ = {};
};

} // namespace kelvane
