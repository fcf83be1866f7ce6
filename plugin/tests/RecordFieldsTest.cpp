/*
 * Fixes the byte layout of the records exchanged with the host. Fixtures spelled out as annotated
 * hex bytes are read field by field; the writers are then run and their output compared with the
 * fixtures or with literal bytes. A wrong offset shared by a reader and its writer therefore still
 * shows. Bytes outside the known fields hold 5a or ee, so that a stray read or write stands out.
 */
#include "kelvane/RecordFields.h"

#include "testsupport/AnnotatedBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvane {
namespace {

using testsupport::annotatedBytes;

// An Entry with every read field set and 5a in the two fields that are not read.
std::vector<unsigned char> entryFixture() {
    // Bytes are in memory order, lowest first: 00 fc is 0xFC00, or -1024. @136 moves on to that
    // offset, past the ten note places that are not listed: 16 bytes before the notes + 12 * 10 =
    // 136.
    return annotatedBytes(R"(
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
}

TEST(RecordFields, EntryFieldsSitAtTheirOffsets) {
    const std::vector<unsigned char> entry = entryFixture();
    const unsigned char* e = entry.data();
    // The literal is unsigned and has its top bit set; the cast makes it the same negative number
    // the reader returns.
    EXPECT_EQ(readInt32(e, FINALE_ENTRY_NUMBER), static_cast<std::int32_t>(0x80000107u));
    EXPECT_EQ(readInt16(e, FINALE_ENTRY_DURA), -1024);
    EXPECT_EQ(readUint32(e, FINALE_ENTRY_EF), 0x40100C00u);
    // Has to be read unsigned, since 0xBEEF as a signed 16-bit value is negative.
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
    // Note 11 starts at 16 + 11 * 10 = 126 and ends at 136, where elldur begins.
    EXPECT_EQ(entryNote(e, 11) + FINALE_NOTE_SIZE, e + FINALE_ENTRY_ELLDUR) << "twelve notes fill the record";
}

// An ExportRegion with every field set and 5a in the field that is not used.
std::vector<unsigned char> regionFixture() {
    // The start position lies at offset 6, which is no multiple of four. A plain C++ struct would
    // normally be padded there, so the fields are reached by offset.
    return annotatedBytes(R"(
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
}

TEST(RecordFields, RegionFieldsSitAtTheirOffsets) {
    const std::vector<unsigned char> region = regionFixture();
    const unsigned char* r = region.data();
    EXPECT_EQ(readInt16(r, FINALE_REGION_FRAME_ARGUMENT), 7);
    EXPECT_EQ(readInt16(r, FINALE_REGION_FIRST_STAFF), 2);
    EXPECT_EQ(readInt16(r, FINALE_REGION_FIRST_MEASURE), 11);
    EXPECT_EQ(readInt32(r, FINALE_REGION_START_POSITION), 1024);
    EXPECT_EQ(readInt16(r, FINALE_REGION_LAST_STAFF), 5);
    EXPECT_EQ(readInt16(r, FINALE_REGION_LAST_MEASURE), 32767);
    EXPECT_EQ(readInt32(r, FINALE_REGION_END_POSITION), 0x7FFFFFFF);
}

TEST(RecordFields, MeasureSpecAndLyricAssignmentFields) {
    // Only the first 8 of the record's 24 bytes are spelled out, as both fields end there.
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

TEST(RecordFields, WritersProduceLittleEndianBytes) {
    // Starting from EE instead of zero shows a byte that the writers miss.
    unsigned char key[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    writeInt32(key, 0, -2);
    writeInt16(key, 4, 0x1234);
    const unsigned char expected[6] = {0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12};
    EXPECT_EQ(std::vector<unsigned char>(key, key + 6), std::vector<unsigned char>(expected, expected + 6));
}

// Writing the fields read from a fixture into zero bytes gives the fixture back, but for the
// bytes that are not read, which stay zero.
TEST(RecordFields, WritersPutEveryFieldWhereTheReadersFindIt) {
    const std::vector<unsigned char> entry = entryFixture();
    std::vector<unsigned char> written(FINALE_ENTRY_SIZE, 0);
    writeEntry(written.data(), readEntry(entry.data()));
    // numNotes is 2, but all twelve places are copied because the comparison below covers the
    // whole record, and writeEntry does not write the notes.
    for (int index = 0; index < FINALE_ENTRY_NOTE_CAPACITY; ++index) {
        writeNote(entryNote(written.data(), index), readNote(entryNote(entry.data(), index)));
    }
    std::vector<unsigned char> expected = entry;
    // Both fields are two bytes wide and hold 5a in the fixture, so a writer that set them would
    // fail the comparison.
    for (const int unread : {FINALE_ENTRY_UNREAD, FINALE_ENTRY_TAIL}) {
        expected[unread] = expected[unread + 1] = 0;
    }
    EXPECT_EQ(written, expected);

    const std::vector<unsigned char> region = regionFixture();
    // Changes the length from that of an Entry to that of a region and clears what the first half
    // left behind.
    written.assign(FINALE_REGION_SIZE, 0);
    writeRegion(written.data(), readRegion(region.data()));
    expected = region;
    expected[FINALE_REGION_UNUSED] = expected[FINALE_REGION_UNUSED + 1] = 0;
    EXPECT_EQ(written, expected);
}

TEST(RecordFields, SmallRecordsAndKeys) {
    // writeMeasureSpec may set bytes 4 to 7 only; the ee around them has to survive.
    std::vector<unsigned char> measureSpec(FINALE_MEASURE_SPEC_SIZE, 0xEE);
    writeMeasureSpec(measureSpec.data(), {2, 1536});
    EXPECT_EQ(measureSpec,
              annotatedBytes("ee ee ee ee  02 00  00 06  ee ee ee ee  ee ee ee ee  ee ee ee ee  ee ee ee ee",
                             FINALE_MEASURE_SPEC_SIZE));

    std::vector<unsigned char> lyric(FINALE_LYRIC_ASSIGNMENT_SIZE, 0xEE);
    writeLyricAssignment(lyric.data(), {3, -3});
    EXPECT_EQ(lyric, annotatedBytes("03 00  fd ff  ee ee ee ee ee ee", FINALE_LYRIC_ASSIGNMENT_SIZE));

    // Unlike the records above, a key is filled completely: the zero after the number is written
    // too, or ee would remain there. ScriptedHost reports a key whose zero field is not zero.
    std::vector<unsigned char> key(FINALE_MEASURE_SPEC_KEY_SIZE, 0xEE);
    writeMeasureSpecKey(key.data(), -2);
    EXPECT_EQ(key, annotatedBytes("fe ff  00 00", FINALE_MEASURE_SPEC_KEY_SIZE));
    EXPECT_EQ(readMeasureSpecKey(key.data()), -2);

    key.assign(FINALE_LYRIC_KEY_SIZE, 0xEE);
    writeLyricKey(key.data(), 0x01020304);
    EXPECT_EQ(key, annotatedBytes("04 03 02 01  00 00", FINALE_LYRIC_KEY_SIZE));
    EXPECT_EQ(readLyricKey(key.data()), 0x01020304);

    std::vector<unsigned char> frame(FINALE_FRAME_SIZE, 0xEE);
    // The address takes four bytes at offset 14 and the count two bytes at 18. A count of -1 is
    // stored as it is, so frames with a bad count can be built.
    writeFrame(frame.data(), 0x89ABCDEFu, -1);
    EXPECT_EQ(frame, annotatedBytes("ee ee ee ee ee ee ee ee ee ee ee ee ee ee  ef cd ab 89  ff ff",
                                    FINALE_FRAME_SIZE));
}

} // namespace
} // namespace kelvane
