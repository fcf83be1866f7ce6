#pragma once

#include "LowMemory.h"
#include "ScoreLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::host {

// The host records of one open score, as the nine host functions hand them out. Every EntryFrame
// and Entry lies below 4 GiB, since a frame holds its entry array as a 32-bit address. Owns them all.
class RecordStore {
public:
    explicit RecordStore(LaidOutScore score);

    // False when the memory below 4 GiB could not be had; nothing else may then be used.
    bool usable() const { return usable_; }

    int staffCount() const { return score_.staffCount; }
    int measureCount() const { return score_.measureCount; }

    // The EntryFrame (store-owned) of a staff, measure and layer (0-3); null outside the score.
    void* frame(int staff, int measure, int layer) const;

    // The key code in effect in measure; C major outside the score.
    std::int16_t keyCode(int measure) const;

    // Copies the record with tag and key into buffer when *size holds it, as HostLoadRecord does;
    // *size then becomes the record's size. False when there is no such record or it does not fit.
    bool loadRecord(std::uint32_t tag, const void* key, void* buffer, std::int32_t* size) const;

    // True when note points at an EntryNote in use inside one of the store's entries.
    bool isNote(const void* note) const;

    // The lyric syllable with tag and identifiers; null when there is none.
    const std::string* text(std::uint32_t tag, std::int16_t id1, std::int16_t id2) const;

private:
    LaidOutScore score_; // all but its frames, which lie in memory_ (frames first, then their entries)
    std::size_t frameCount_;
    LowMemory memory_;
    bool usable_ = false;
};

} // namespace kelvane::host
