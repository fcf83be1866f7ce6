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
    addMarker(link, id < 0 ? 0 : id);
}

void OutputBuffer::addMarker(OutputChunk* link, std::int32_t id) {
    // The link is the chain's last, so it comes behind every marker.
    link->holdId = id;
    link->nextMarker = nullptr;
    (lastMarker_ != nullptr ? lastMarker_->nextMarker : firstMarker_) = link;
    lastMarker_ = link;
    ++activeHolds_;
}

OutputChunk* OutputBuffer::firstMarker(std::int32_t id, OutputChunk** before) const {
    *before = nullptr;
    for (OutputChunk* marker = firstMarker_; marker != nullptr; marker = marker->nextMarker) {
        if (marker->holdId == id) {
            return marker;
        }
        *before = marker;
    }
    return nullptr;
}

bool OutputBuffer::insertAtHold(std::int32_t id, const char* text, std::size_t length) {
    OutputChunk* before = nullptr;
    OutputChunk* found = firstMarker(id, &before);
    if (found == nullptr) {
        return false;
    }
    OutputChunkPtr moved = newChunk();
    std::unique_ptr<char[]> copy = copyText(text, length);
    if (!moved || !copy) {
        return false;
    }
    moved->text = std::move(found->text);
    moved->holdId = found->holdId;
    moved->next = std::move(found->next);
    moved->nextMarker = found->nextMarker;
    (before != nullptr ? before->nextMarker : firstMarker_) = moved.get();
    if (lastMarker_ == found) {
        lastMarker_ = moved.get();
    }
    if (tail_ == found) {
        tail_ = moved.get();
    }
    found->next = std::move(moved);
    found->text = std::move(copy);
    found->holdId = -1;
    found->nextMarker = nullptr;
    return true;
}

void OutputBuffer::clearHold(std::int32_t id) {
    OutputChunk* before = nullptr;
    OutputChunk* found = firstMarker(id, &before);
    if (found == nullptr) {
        return;
    }
    (before != nullptr ? before->nextMarker : firstMarker_) = found->nextMarker;
    if (lastMarker_ == found) {
        lastMarker_ = before;
    }
    found->holdId = -1;
    found->nextMarker = nullptr;
    --activeHolds_;
}

void OutputBuffer::clearAllHolds() {
    for (OutputChunk* marker = firstMarker_; marker != nullptr;) {
        OutputChunk* next = marker->nextMarker;
        marker->holdId = -1;
        marker->nextMarker = nullptr;
        marker = next;
    }
    firstMarker_ = nullptr;
    lastMarker_ = nullptr;
    activeHolds_ = 0;
}

void OutputBuffer::releaseHold(std::FILE* file, std::int32_t id) {
    // The first marker carrying id, the head included, is cleared; a negative id clears them all.
    if (id < 0) {
        clearAllHolds();
    } else {
        clearHold(id);
    }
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
        OutputChunkPtr emptied = std::move(head_.next);
        if (tail_ == emptied.get()) {
            tail_ = &head_;
        }
        if (emptied->holdId != -1) {
            // Every link in front of the first marker has been written, so this one is it.
            head_.nextMarker = emptied->nextMarker;
            firstMarker_ = &head_;
            if (lastMarker_ == emptied.get()) {
                lastMarker_ = &head_;
            }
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
