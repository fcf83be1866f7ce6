#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace kelvane {

struct OutputChunk;

// Frees a link of the chain and keeps the count of live links.
struct OutputChunkDeleter {
    void operator()(OutputChunk* chunk) const;
};

using OutputChunkPtr = std::unique_ptr<OutputChunk, OutputChunkDeleter>;

// One link of the chain of held text.
struct OutputChunk {
    std::unique_ptr<char[]> text;      // owned NUL-terminated copy, or null for a link without text
    OutputChunkPtr next;               // owned following link, or null
    std::int32_t holdId = -1;          // -1: no hold; 0 or more: this link is the marker of that hold
    OutputChunk* nextMarker = nullptr; // a marker's next marker in the chain (not owned), or null
};

// Stands between the export and its file. Without a hold, text goes straight to the file; once a
// hold is placed, text is kept in a chain of chunks, and a text can later be inserted at the hold's
// place in front of everything the hold kept back. The buffer is itself the chain's head link.
//
// When memory for a link or a text copy cannot be had, the buffer stops holding: it writes the
// whole chain to the file in order, drops every hold, and writes the new text straight after it;
// a hold that cannot be placed is not placed, and a text that cannot be inserted is left out (the
// caller learns this from insertAtHold's result).
//
// Once a write to a file has failed (its error indicator is set), nothing more is written to it.
class OutputBuffer {
public:
    OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    ~OutputBuffer();

    // Writes length bytes of text (NUL-terminated at length) to file, or holds a copy of them.
    void writeText(std::FILE* file, const char* text, std::size_t length);

    // Places hold id (a negative id counts as 0) behind everything written so far.
    void placeHold(std::int32_t id);

    // Puts a copy of text in front of what the first hold numbered id kept back; returns false,
    // having changed nothing, when no link carries id or no memory can be had.
    bool insertAtHold(std::int32_t id, const char* text, std::size_t length);

    // Clears hold id (every hold when id is negative), then writes to file everything in front of
    // the first hold still placed.
    void releaseHold(std::FILE* file, std::int32_t id);

    // Number of hold markers now in the chain.
    std::int32_t activeHolds() const { return activeHolds_; }

    // Number of links behind the head alive in the process (leak accounting).
    static int liveChunks();

private:
    void appendChunk(std::FILE* file, const char* text, std::size_t length);
    void addMarker(OutputChunk* link, std::int32_t id);
    OutputChunk* firstMarker(std::int32_t id, OutputChunk** before) const;
    void clearHold(std::int32_t id);
    void clearAllHolds();
    void flush(std::FILE* file);
    void writeThrough(std::FILE* file, const char* text, std::size_t length);
    OutputChunk* addLinkBehind(OutputChunk* link);

    OutputChunk head_;
    OutputChunk* tail_ = &head_; // the last link, so that appending does not walk the chain
    // The markers in chain order, linked through nextMarker, so that finding a hold does not walk
    // the text held in front of it (a staff's first sequence can be held whole).
    OutputChunk* firstMarker_ = nullptr;
    OutputChunk* lastMarker_ = nullptr;
    std::int32_t activeHolds_ = 0;
};

// The plug-in's output buffer; static, empty between exports.
extern OutputBuffer outputBuffer;

} // namespace kelvane
