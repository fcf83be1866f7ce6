#pragma once

#include "Score.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace kelvane::host {

// The entries of one staff, measure and layer as the host hands them out: count Entry records of
// 146 bytes each, packed and little-endian.
struct FrameEntries {
    int count = 0;
    std::vector<unsigned char> bytes;
};

// A record that HostLoadRecord finds under its tag and key.
struct RecordKey {
    std::uint32_t tag;
    std::vector<unsigned char> key;
    bool operator<(const RecordKey& other) const {
        return std::tie(tag, key) < std::tie(other.tag, other.key);
    }
};

// A lyric syllable that HostLoadText hands out under its tag and two identifiers.
struct TextKey {
    std::uint32_t tag;
    std::int16_t id1;
    std::int16_t id2;
    bool operator<(const TextKey& other) const {
        return std::tie(tag, id1, id2) < std::tie(other.tag, other.id1, other.id2);
    }
    bool operator==(const TextKey& other) const {
        return std::tie(tag, id1, id2) == std::tie(other.tag, other.id1, other.id2);
    }
};

// A score in host records: everything the nine host functions hand out, byte for byte.
struct LaidOutScore {
    int staffCount = 0;
    int measureCount = 0;
    // Index: ((staff - 1) * measureCount + measure - 1) * 4 + layer.
    std::vector<FrameEntries> frames;
    std::map<RecordKey, std::vector<unsigned char>> records; // MeasureSpec and LyricAssignment records
    std::map<TextKey, std::string> texts;
    std::vector<std::int16_t> keyCodes; // the key of each measure, measure 1 first
};

// Works out the host records of score: entry numbers, flags, durations and positions in host
// units, notes as steps from the key's tonic, measure specs and lyric assignments.
LaidOutScore layOutScore(const Score& score);

} // namespace kelvane::host
