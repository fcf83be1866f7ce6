/*
 * Lets text be inserted ahead of output that was produced earlier, by holding that output in a
 * linked chain. While a hold is active, writeText appends copies at tail_; otherwise it writes to
 * the file directly. Releasing a hold clears its marker and flushes the chain up to the next
 * marker. The code relies on tail_ naming the last link and on activeHolds_ matching the number of
 * markers, so each change to the chain must update both.
 */
#include "OutputBuffer.h"

#include "ChainRelease.h"

#include <cstring>
#include <new>

namespace kelvane {

OutputBuffer outputBuffer;

namespace {

int liveChunkCount = 0;

OutputChunkPtr newChunk() {
    OutputChunkPtr chunk(new (std::nothrow) OutputChunk);
    if (chunk) {
        ++liveChunkCount;
    }
    return chunk;
}

// The terminator is needed because flush measures held text with strlen; for the same reason the
// text must contain no NUL of its own.
std::unique_ptr<char[]> copyText(const char* text, std::size_t length) {
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
    if (copy) {
        std::memcpy(copy.get(), text, length);
        copy[length] = '\0';
    }
    return copy;
}

// Once a write to the file has failed, nothing more goes to it; the driver reports the failure.
void writeToFile(std::FILE* file, const char* text, std::size_t length) {
    if (length > 0 && !std::ferror(file)) {
        std::fwrite(text, 1, length, file);
    }
}

} // namespace

void OutputChunkDeleter::operator()(OutputChunk* chunk) const {
    // Destroying next during delete would re-enter this operator one level deeper for each link,
    // so the chain behind is let go first.
    releaseChainBehind(*chunk);
    --liveChunkCount;
    delete chunk;
}

OutputBuffer::~OutputBuffer() {
    // Text still held at this point is dropped, as there is no file to write it to.
    head_.next.reset();
}

int OutputBuffer::liveChunks() {
    return liveChunkCount;
}

void OutputBuffer::writeText(std::FILE* file, const char* text, std::size_t length) {
    if (activeHolds_ != 0) {
        appendChunk(file, text, length);
        return;
    }
    // Text left in the chain is older than the new text and has to reach the file first.
    if (head_.text || head_.next) {
        releaseHold(file, -1);
    }
    writeToFile(file, text, length);
}

void OutputBuffer::appendChunk(std::FILE* file, const char* text, std::size_t length) {
    OutputChunk* last = tail_;
    std::unique_ptr<char[]> copy = copyText(text, length);
    // A fresh marker has no text yet and takes the first piece itself. After placeHold(3), writing
    // "a" and "b" leaves "a" in the marker and "b" in a new link.
    if (copy && last->text) {
        last = addLinkBehind(last);
    }
    if (!copy || !last) {
        writeThrough(file, text, length);
        return;
    }
    last->text = std::move(copy);
}

void OutputBuffer::placeHold(std::int32_t id) {
    OutputChunk* link = tail_;
    if (link->text || link->holdId != -1) {
        // A link with text or a marker cannot become the new marker; one empty link behind it can.
        link = addLinkBehind(link);
        if (link == nullptr) {
            return;
        }
    }
    // A stored -1 would read as no hold, and flush would run past it.
    link->holdId = id < 0 ? 0 : id;
    ++activeHolds_;
}

// The found link takes the new text and loses its marker, while its old contents and marker move
// to a new link behind it. This needs no access to the link in front and works for the head as
// well. If hold 3 keeps back "b", inserting "a" and then "c" gives a, c, b, since later insertions
// land closer to the marker.
bool OutputBuffer::insertAtHold(std::int32_t id, const char* text, std::size_t length) {
    OutputChunk* found = &head_;
    while (found != nullptr && found->holdId != id) {
        found = found->next.get();
    }
    if (found == nullptr) {
        return false;
    }
    // Both allocations come before the first change, so a failure leaves the chain as it was.
    OutputChunkPtr moved = newChunk();
    std::unique_ptr<char[]> copy = copyText(text, length);
    if (!moved || !copy) {
        return false;
    }
    moved->text = std::move(found->text);
    moved->holdId = found->holdId;
    moved->next = std::move(found->next);
    // The moved contents are now the end of the chain; without this, the next append would
    // overwrite the new link's next and free it.
    if (tail_ == found) {
        tail_ = moved.get();
    }
    found->next = std::move(moved);
    found->text = std::move(copy);
    found->holdId = -1;
    return true;
}

void OutputBuffer::clearHold(OutputChunk* from, std::int32_t id) {
    if (id < 0) {
        for (OutputChunk* link = from; link != nullptr; link = link->next.get()) {
            link->holdId = -1;
        }
        activeHolds_ = 0;
        return;
    }
    // Only the first marker with this id is cleared; a second one with the same id stays and goes
    // on holding.
    for (OutputChunk* link = from; link != nullptr; link = link->next.get()) {
        if (link->holdId == id) {
            link->holdId = -1;
            --activeHolds_;
            return;
        }
    }
}

void OutputBuffer::releaseHold(std::FILE* file, std::int32_t id) {
    if (id < 0) {
        head_.holdId = -1;
        activeHolds_ = 0;
        clearHold(head_.next.get(), -1);
    } else if (head_.holdId == id) {
        head_.holdId = -1;
        --activeHolds_;
    } else {
        clearHold(head_.next.get(), id);
    }
    // Flushing is harmless when no marker matched, because it stops at the first one still placed.
    flush(file);
}

void OutputBuffer::flush(std::FILE* file) {
    // Written links are folded into the head, so the first marker still placed becomes the head.
    while (head_.holdId == -1) {
        if (head_.text) {
            writeToFile(file, head_.text.get(), std::strlen(head_.text.get()));
            head_.text.reset();
        }
        if (!head_.next) {
            return;
        }
        // Ownership is taken out of the head first, so the link outlives the transfer of its
        // fields and is freed at the end of this pass with nothing behind it.
        OutputChunkPtr emptied = std::move(head_.next);
        // tail_ would otherwise point to the link about to be freed.
        if (tail_ == emptied.get()) {
            tail_ = &head_;
        }
        head_.text = std::move(emptied->text);
        head_.holdId = emptied->holdId;
        head_.next = std::move(emptied->next);
    }
}

void OutputBuffer::writeThrough(std::FILE* file, const char* text, std::size_t length) {
    releaseHold(file, -1);
    writeToFile(file, text, length);
}

// link must be the last one, because assigning next frees whatever hung there. On failure tail_ is
// unchanged and null is returned.
OutputChunk* OutputBuffer::addLinkBehind(OutputChunk* link) {
    link->next = newChunk();
    if (link->next) {
        tail_ = link->next.get();
    }
    return link->next.get();
}

} // namespace kelvane
