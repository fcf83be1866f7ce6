#include "HostRecords.h"

#include "EntryBuilders.h"
#include "ScriptedHost.h"
#include "kelvane/FinaleHostApi.h"

#include "testsupport/AnnotatedBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvane {
namespace {

using namespace test;
using testsupport::annotatedBytes;

TEST(HostRecords, EntryFieldsSitAtTheirOffsets) {
    const std::vector<unsigned char> entry = annotatedBytes(R"(
        07 01 00 80                     ; entry number 0x80000107 (negative)
        00 fc                           ; dura -1024
        5a 5a                           ; not read
        00 0c 10 40                     ; ef 0x40100C00: note, beam start, secondary break, lyric
        ef be                           ; xef 0xBEEF
        02 00                           ; numNotes 2
        fe ff  01 00  03 00  00 00 00 40   ; note 0: tcd -2, alteration 1, noteID 3, flag tie begin
        0c 00  ff ff  04 00  00 00 00 20   ; note 1: tcd 12, alteration -1, noteID 4, flag tie end
        @136 00 0c 00 00                ; elldur 3072
        ab 02 00 00                     ; actdur 683
        5a 5a                           ; not read
    )",
                                                            FINALE_ENTRY_SIZE);
    const unsigned char* e = entry.data();
    EXPECT_EQ(readInt32(e, FINALE_ENTRY_NUMBER), static_cast<std::int32_t>(0x80000107u));
    EXPECT_EQ(readInt16(e, FINALE_ENTRY_DURA), -1024);
    EXPECT_EQ(readUint32(e, FINALE_ENTRY_EF), 0x40100C00u);
    EXPECT_EQ(readUint16(e, FINALE_ENTRY_XEF), 0xBEEF);
    EXPECT_EQ(readInt16(e, FINALE_ENTRY_NUM_NOTES), 2);
    EXPECT_EQ(readInt32(e, FINALE_ENTRY_ELLDUR), 3072);
    EXPECT_EQ(readInt32(e, FINALE_ENTRY_ACTDUR), 683);

    const unsigned char* first = entryNote(e, 0);
    EXPECT_EQ(readInt16(first, FINALE_NOTE_TCD), -2);
    EXPECT_EQ(readInt16(first, FINALE_NOTE_ALTERATION), 1);
    EXPECT_EQ(readInt16(first, FINALE_NOTE_ID), 3);
    EXPECT_EQ(readUint32(first, FINALE_NOTE_FLAG), FINALE_NOTE_TIE_BEGIN);
    const unsigned char* second = entryNote(e, 1);
    EXPECT_EQ(second - first, FINALE_NOTE_SIZE);
    EXPECT_EQ(readInt16(second, FINALE_NOTE_TCD), 12);
    EXPECT_EQ(readInt16(second, FINALE_NOTE_ALTERATION), -1);
    EXPECT_EQ(readUint32(second, FINALE_NOTE_FLAG), FINALE_NOTE_TIE_END);
    EXPECT_EQ(entryNote(e, 11) + FINALE_NOTE_SIZE, e + FINALE_ENTRY_ELLDUR) << "twelve notes fill the record";
}

TEST(HostRecords, RegionFieldsSitAtTheirOffsets) {
    const std::vector<unsigned char> region = annotatedBytes(R"(
        07 00          ; passed to HostLoadFrame
        02 00          ; first staff 2
        0b 00          ; first measure 11
        00 04 00 00    ; start position 1024
        5a 5a          ; not used
        05 00          ; last staff 5
        ff 7f          ; last measure 32767
        ff ff ff 7f    ; end position 0x7FFFFFFF
    )",
                                                             FINALE_REGION_SIZE);
    const unsigned char* r = region.data();
    EXPECT_EQ(readInt16(r, FINALE_REGION_FRAME_ARGUMENT), 7);
    EXPECT_EQ(readInt16(r, FINALE_REGION_FIRST_STAFF), 2);
    EXPECT_EQ(readInt16(r, FINALE_REGION_FIRST_MEASURE), 11);
    EXPECT_EQ(readInt32(r, FINALE_REGION_START_POSITION), 1024);
    EXPECT_EQ(readInt16(r, FINALE_REGION_LAST_STAFF), 5);
    EXPECT_EQ(readInt16(r, FINALE_REGION_LAST_MEASURE), 32767);
    EXPECT_EQ(readInt32(r, FINALE_REGION_END_POSITION), 0x7FFFFFFF);
}

TEST(HostRecords, MeasureSpecAndLyricAssignmentFields) {
    const std::vector<unsigned char> measureSpec = annotatedBytes(R"(
        ee ee ee ee    ; not read
        02 00          ; beats 2
        00 06          ; beat length 1536
    )",
                                                                  FINALE_MEASURE_SPEC_SIZE);
    EXPECT_EQ(readInt16(measureSpec.data(), FINALE_MEASURE_SPEC_BEATS), 2);
    EXPECT_EQ(readInt16(measureSpec.data(), FINALE_MEASURE_SPEC_BEAT_LENGTH), 1536);

    const std::vector<unsigned char> lyric = annotatedBytes(R"(
        03 00          ; first text identifier 3
        fd ff          ; second text identifier -3
        ee ee ee ee ee ee
    )",
                                                            FINALE_LYRIC_ASSIGNMENT_SIZE);
    EXPECT_EQ(readInt16(lyric.data(), FINALE_LYRIC_TEXT_ID1), 3);
    EXPECT_EQ(readInt16(lyric.data(), FINALE_LYRIC_TEXT_ID2), -3);
}

TEST(HostRecords, WritersProduceLittleEndianBytes) {
    unsigned char key[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    writeInt32(key, 0, -2);
    writeInt16(key, 4, 0x1234);
    const unsigned char expected[6] = {0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12};
    EXPECT_EQ(std::vector<unsigned char>(key, key + 6), std::vector<unsigned char>(expected, expected + 6));
}

TEST(HostRecords, FrameCountOfZeroOrLessMeansNoEntries) {
    EXPECT_EQ(frameEntryCount(nullptr), 0);
    for (const int count : {0, -1, -32768, 1, 32767}) {
        std::vector<unsigned char> frame(FINALE_FRAME_SIZE, 0xEE);
        putField(frame.data(), FINALE_FRAME_COUNT, 2, count);
        EXPECT_EQ(frameEntryCount(frame.data()), count > 0 ? count : 0) << "count " << count;
    }
}

TEST(HostRecords, FrameEntriesFollowOneAnotherFromTheWidenedAddress) {
    ScriptedHost host;
    host.addFrame(3, 4, 1, {note(11, 0, quarter, pitch('c')), note(12, 1024, quarter, pitch('d'))});
    void* frame = HostLoadFrame(0, 3, 4, 1, 1, FINALE_INTERFACE_VERSION);
    ASSERT_EQ(frameEntryCount(frame), 2);
    EXPECT_EQ(frameEntry(frame, 1) - frameEntry(frame, 0), FINALE_ENTRY_SIZE);
    EXPECT_EQ(readInt32(frameEntry(frame, 0), FINALE_ENTRY_NUMBER), 11);
    EXPECT_EQ(readInt32(frameEntry(frame, 1), FINALE_ENTRY_NUMBER), 12);
    HostReleaseFrame(frame, FINALE_INTERFACE_VERSION);
}

} // namespace
} // namespace kelvane
