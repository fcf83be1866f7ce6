#include "RecordStore.h"

#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

#include <cstring>

namespace kelvane::host {

namespace {

std::size_t bytesNeeded(const LaidOutScore& score) {
    std::size_t bytes = score.frames.size() * FINALE_FRAME_SIZE;
    for (const FrameEntries& frame : score.frames) {
        bytes += frame.bytes.size();
    }
    return bytes;
}

std::size_t keySize(std::uint32_t tag) {
    switch (tag) {
    case FINALE_TAG_MEASURE_SPEC:
        return FINALE_MEASURE_SPEC_KEY_SIZE;
    case FINALE_TAG_LYRIC_FIRST:
    case FINALE_TAG_LYRIC_SECOND:
    case FINALE_TAG_LYRIC_THIRD:
        return FINALE_LYRIC_KEY_SIZE;
    case FINALE_TAG_TUPLET:
        return FINALE_TUPLET_KEY_SIZE;
    default:
        return 0;
    }
}

} // namespace

RecordStore::RecordStore(LaidOutScore score)
    : score_(std::move(score)), frameCount_(score_.frames.size()), memory_(bytesNeeded(score_)) {
    usable_ = memory_.data() != nullptr || bytesNeeded(score_) == 0;
    if (!usable_) {
        return;
    }
    // Frames first, then every frame's entries.
    unsigned char* next = memory_.data() + frameCount_ * FINALE_FRAME_SIZE;
    for (std::size_t index = 0; index < frameCount_; ++index) {
        const FrameEntries& entries = score_.frames[index];
        std::uint32_t address = 0;
        if (entries.count > 0) {
            std::memcpy(next, entries.bytes.data(), entries.bytes.size());
            address = LowMemory::address(next);
            next += entries.bytes.size();
        }
        writeFrame(memory_.data() + index * FINALE_FRAME_SIZE, address,
                   static_cast<std::int16_t>(entries.count));
    }
    // Every entry now lies in the low memory; its laid-out copy would only double what a score costs.
    score_.frames = std::vector<FrameEntries>();
}

void* RecordStore::frame(int staff, int measure, int layer) const {
    if (staff < 1 || staff > score_.staffCount || measure < 1 || measure > score_.measureCount || layer < 0 ||
        layer > 3) {
        return nullptr;
    }
    return memory_.data() +
           static_cast<std::size_t>(((staff - 1) * score_.measureCount + measure - 1) * 4 + layer) *
               FINALE_FRAME_SIZE;
}

std::int16_t RecordStore::keyCode(int measure) const {
    if (measure < 1 || measure > score_.measureCount) {
        return 0;
    }
    return score_.keyCodes[static_cast<std::size_t>(measure - 1)];
}

// On entry *size is the room in buffer, on return the record's size. With room for 16 bytes and a
// record of 24, nothing is copied, *size becomes 24 and the result is false, so the caller can
// retry. An unknown tag or key leaves *size as it was.
bool RecordStore::loadRecord(std::uint32_t tag, const void* key, void* buffer, std::int32_t* size) const {
    const std::size_t length = keySize(tag);
    if (length == 0) {
        return false;
    }
    const auto* keyBytes = static_cast<const unsigned char*>(key);
    const auto found =
        score_.records.find(RecordKey{tag, std::vector<unsigned char>(keyBytes, keyBytes + length)});
    if (found == score_.records.end()) {
        return false;
    }
    const auto recordSize = static_cast<std::int32_t>(found->second.size());
    const bool fits = *size >= recordSize;
    if (fits) {
        std::memcpy(buffer, found->second.data(), found->second.size());
    }
    *size = recordSize;
    return fits;
}

bool RecordStore::isNote(const void* note) const {
    const auto address = reinterpret_cast<std::uintptr_t>(note);
    const auto entries = reinterpret_cast<std::uintptr_t>(memory_.data()) + frameCount_ * FINALE_FRAME_SIZE;
    const auto end = reinterpret_cast<std::uintptr_t>(memory_.data()) + memory_.size();
    if (memory_.data() == nullptr || address < entries || address >= end) {
        return false;
    }
    const std::size_t inEntry = (address - entries) % FINALE_ENTRY_SIZE;
    const std::size_t intoNotes = inEntry - FINALE_ENTRY_NOTES;
    if (inEntry < FINALE_ENTRY_NOTES || intoNotes % FINALE_NOTE_SIZE != 0 ||
        intoNotes / FINALE_NOTE_SIZE >= FINALE_ENTRY_NOTE_CAPACITY) {
        return false;
    }
    const unsigned char* entry =
        memory_.data() + (address - reinterpret_cast<std::uintptr_t>(memory_.data())) - inEntry;
    return intoNotes / FINALE_NOTE_SIZE < readUint16(entry, FINALE_ENTRY_NUM_NOTES);
}

// The pointer refers into score_, so it must not outlive the store.
const std::string* RecordStore::text(std::uint32_t tag, std::int16_t id1, std::int16_t id2) const {
    const auto found = score_.texts.find(TextKey{tag, id1, id2});
    return found == score_.texts.end() ? nullptr : &found->second;
}

} // namespace kelvane::host
