/*
 * Tests how RecordStore serves a laid-out score: frames with their entries, key codes, records
 * copied into a caller's buffer, lyric texts, and whether a pointer is a note in use. Several
 * tests share one short score text, and the first lays that score out itself to have bytes to
 * compare with. A frame names its entries by a 32-bit address, which entriesOf turns back into a
 * pointer, so that memory must lie below 4 GB. Such pointers are used only while the store they
 * came from is alive.
 */
#include "RecordStore.h"
#include "ScoreFile.h"
#include "StoreOf.h"
#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kelvane::host {
namespace {

// Holds three entries, numbered in this order: the chord is 1, the rest 2, and the g0 in the
// second staff's second layer and second measure is 3.
const char* const twoMeasures = R"({
  "measures": [{"meter": "3/4", "key": "D"}, {"meter": "4/4", "key": "b&"}],
  "staves": [{"layers": [[[{"notes": ["c1", "e1"], "duration": "1/4", "lyric": "la"},
                           {"rest": true, "duration": "1/2"}]]]},
             {"layers": [[], [[], [{"notes": ["g0"], "duration": "1"}]]]}]
})";

const unsigned char* entriesOf(const void* frame) {
    const std::uint32_t address = readUint32(static_cast<const unsigned char*>(frame), FINALE_FRAME_ENTRIES);
    // The detour through uintptr_t widens the stored 32 bits to pointer size with zeros on top; an
    // address of 0 comes out as a null pointer.
    return reinterpret_cast<const unsigned char*>(static_cast<std::uintptr_t>(address));
}

TEST(RecordStore, FramesHoldTheirEntriesBelowFourGigabytes) {
    const ScoreFileResult read = parseScore(twoMeasures, "t.json");
    ASSERT_TRUE(read.score);
    const LaidOutScore laidOut = layOutScore(*read.score);
    // The store gets a copy, so laidOut stays intact for the byte comparison below.
    const RecordStore store{LaidOutScore(laidOut)};
    ASSERT_TRUE(store.usable());
    const auto* frame = static_cast<const unsigned char*>(store.frame(1, 1, 0));
    ASSERT_NE(frame, nullptr);
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(frame), 0xFFFFFFFFu);
    EXPECT_EQ(readUint16(frame, FINALE_FRAME_COUNT), 2);
    const unsigned char* entries = entriesOf(frame);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(std::memcmp(entries, laidOut.frames[0].bytes.data(), 2 * FINALE_ENTRY_SIZE), 0);

    const auto* later = static_cast<const unsigned char*>(store.frame(2, 2, 1));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(readUint16(later, FINALE_FRAME_COUNT), 1);
    // Numbering runs on across staves, so this frame's first entry is 3, not 1.
    EXPECT_EQ(readUint32(entriesOf(later), FINALE_ENTRY_NUMBER), 3u);
}

TEST(RecordStore, EmptyLayersHaveEmptyFramesAndOutsideTheScoreThereAreNone) {
    const RecordStore store = storeOf(twoMeasures);
    // No fourth layer is written in the score, yet a place inside it still has a frame, with count
    // 0 and address 0. Null is left to mean "outside the score".
    const auto* empty = static_cast<const unsigned char*>(store.frame(1, 2, 3));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(readUint16(empty, FINALE_FRAME_COUNT), 0);
    EXPECT_EQ(readUint32(empty, FINALE_FRAME_ENTRIES), 0u);
    // The first two numbers run from 1 to 2 here and the layer from 0 to 3; each row steps just
    // past one of these ends.
    const int outside[][3] = {{0, 1, 0}, {3, 1, 0}, {1, 0, 0}, {1, 3, 0}, {1, 1, 4}, {1, 1, -1}};
    for (const auto& place : outside) {
        EXPECT_EQ(store.frame(place[0], place[1], place[2]), nullptr)
            << place[0] << "/" << place[1] << "/" << place[2];
    }
}

TEST(RecordStore, KeysOfMeasures) {
    const RecordStore store = storeOf(twoMeasures);
    // The low byte is the signed count of sharps and 0x100 marks minor: D has 2 sharps, while b&
    // minor has 5 flats, and -5 as a byte is 0xFB.
    EXPECT_EQ(store.keyCode(1), 0x002);
    EXPECT_EQ(store.keyCode(2), 0x1FB);
    EXPECT_EQ(store.keyCode(0), 0);
    EXPECT_EQ(store.keyCode(3), 0);
}

TEST(RecordStore, LoadRecordCopiesOnlyWhatFits) {
    const RecordStore store = storeOf(twoMeasures);
    // The record's key is the measure number in little-endian bytes, counted from 1.
    const unsigned char secondMeasure[] = {0x02, 0x00, 0x00, 0x00};
    unsigned char buffer[32];
    std::memset(buffer, 0xAA, sizeof buffer);
    // Goes in as the room in the buffer and comes back as the record's length. The 0xAA filling
    // shows which bytes were left alone.
    std::int32_t size = 32;
    EXPECT_TRUE(store.loadRecord(FINALE_TAG_MEASURE_SPEC, secondMeasure, buffer, &size));
    EXPECT_EQ(size, FINALE_MEASURE_SPEC_SIZE);
    EXPECT_EQ(readUint16(buffer, FINALE_MEASURE_SPEC_BEATS), 4);
    EXPECT_EQ(readUint16(buffer, FINALE_MEASURE_SPEC_BEAT_LENGTH), 1024);
    EXPECT_EQ(buffer[FINALE_MEASURE_SPEC_SIZE], 0xAA);

    std::memset(buffer, 0xAA, sizeof buffer);
    size = 10;
    EXPECT_FALSE(store.loadRecord(FINALE_TAG_MEASURE_SPEC, secondMeasure, buffer, &size));
    EXPECT_EQ(size, FINALE_MEASURE_SPEC_SIZE) << "a buffer too small learns the record's size";
    EXPECT_EQ(buffer[0], 0xAA);

    const unsigned char thirdMeasure[] = {0x03, 0x00, 0x00, 0x00};
    size = 32;
    EXPECT_FALSE(store.loadRecord(FINALE_TAG_MEASURE_SPEC, thirdMeasure, buffer, &size));
    // An unknown record leaves the size as it was, unlike a buffer that is too small.
    EXPECT_EQ(size, 32);
    EXPECT_FALSE(store.loadRecord(0x41424344, secondMeasure, buffer, &size));

    const unsigned char firstEntry[] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    size = FINALE_LYRIC_ASSIGNMENT_SIZE;
    EXPECT_TRUE(store.loadRecord(FINALE_TAG_LYRIC_FIRST, firstEntry, buffer, &size));
    EXPECT_FALSE(store.loadRecord(FINALE_TAG_LYRIC_SECOND, firstEntry, buffer, &size));
    // The two 16-bit numbers of the assignment are the key of its text. They come from the first
    // load, so the failed one after it must not have written to the buffer.
    const std::string* text =
        store.text(FINALE_TAG_LYRIC_FIRST, static_cast<std::int16_t>(readUint16(buffer, 0)),
                   static_cast<std::int16_t>(readUint16(buffer, 2)));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "la");
    EXPECT_EQ(store.text(FINALE_TAG_LYRIC_FIRST, 1, 2), nullptr);
}

TEST(RecordStore, KnowsWhichPointersAreNotesInUse) {
    const RecordStore store = storeOf(twoMeasures);
    const unsigned char* entries = entriesOf(store.frame(1, 1, 0));
    const unsigned char* chord = entries;
    const unsigned char* rest = entries + FINALE_ENTRY_SIZE;
    EXPECT_TRUE(store.isNote(chord + FINALE_ENTRY_NOTES));
    EXPECT_TRUE(store.isNote(chord + FINALE_ENTRY_NOTES + FINALE_NOTE_SIZE));
    EXPECT_FALSE(store.isNote(chord + FINALE_ENTRY_NOTES + 2 * FINALE_NOTE_SIZE)) << "only two notes in use";
    // A rest also keeps one note record in use, so its first slot counts as a note.
    EXPECT_TRUE(store.isNote(rest + FINALE_ENTRY_NOTES));
    EXPECT_FALSE(store.isNote(chord));
    // Inside the note area but one byte off a slot boundary.
    EXPECT_FALSE(store.isNote(chord + FINALE_ENTRY_NOTES + 1));
    EXPECT_FALSE(store.isNote(chord + FINALE_ENTRY_ELLDUR));
    EXPECT_FALSE(store.isNote(store.frame(1, 1, 0)));
    EXPECT_FALSE(store.isNote(nullptr));
    // The right offset within an entry is not enough; the memory has to be the store's own.
    const unsigned char elsewhere[FINALE_ENTRY_SIZE] = {};
    EXPECT_FALSE(store.isNote(elsewhere + FINALE_ENTRY_NOTES));
}

TEST(RecordStore, ScoreWithoutEntriesNeedsNoLowMemory) {
    const RecordStore store = storeOf(R"({"measures": [], "staves": []})");
    EXPECT_TRUE(store.usable());
    EXPECT_EQ(store.frame(1, 1, 0), nullptr);
}

} // namespace
} // namespace kelvane::host
