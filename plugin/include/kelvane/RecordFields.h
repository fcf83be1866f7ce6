// Reading and writing the fields of the host records that kelvane/FinaleHostApi.h lays out: the
// plug-in reads them, and whoever plays the host (kelvane-host, a test double) writes them with
// the same functions. Every field is little-endian at its named byte offset; the functions touch
// only the bytes of the fields they name, so unread bytes keep whatever the caller put there.
#pragma once

#include "kelvane/FinaleHostApi.h"

#include <cstdint>

namespace kelvane {

// The little-endian field of width bytes (1 to 4) at offset of record.
inline std::uint32_t readField(const void* record, int offset, int width) {
    const auto* bytes = static_cast<const unsigned char*>(record) + offset;
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Writes the low width bytes of value at offset of record, least significant byte first.
inline void writeField(void* record, int offset, int width, std::uint32_t value) {
    auto* bytes = static_cast<unsigned char*>(record) + offset;
    for (int i = 0; i < width; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

inline std::int16_t readInt16(const void* record, int offset) {
    return static_cast<std::int16_t>(readField(record, offset, 2));
}

inline std::uint16_t readUint16(const void* record, int offset) {
    return static_cast<std::uint16_t>(readField(record, offset, 2));
}

inline std::int32_t readInt32(const void* record, int offset) {
    return static_cast<std::int32_t>(readField(record, offset, 4));
}

inline std::uint32_t readUint32(const void* record, int offset) {
    return readField(record, offset, 4);
}

inline void writeInt16(void* record, int offset, std::int16_t value) {
    writeField(record, offset, 2, static_cast<std::uint16_t>(value));
}

inline void writeInt32(void* record, int offset, std::int32_t value) {
    writeField(record, offset, 4, static_cast<std::uint32_t>(value));
}

// ExportRegion: the region of the score that the host hands to the export command.
struct RegionFields {
    std::int16_t frameArgument = 0; // passed as the first argument of HostLoadFrame
    std::int16_t firstStaff = 0;
    std::int16_t firstMeasure = 0;
    std::int32_t startPosition = 0; // host units inside the first measure
    std::int16_t lastStaff = 0;
    std::int16_t lastMeasure = 0;
    std::int32_t endPosition = 0; // host units inside the last measure
};

inline RegionFields readRegion(const void* record) {
    RegionFields region;
    region.frameArgument = readInt16(record, FINALE_REGION_FRAME_ARGUMENT);
    region.firstStaff = readInt16(record, FINALE_REGION_FIRST_STAFF);
    region.firstMeasure = readInt16(record, FINALE_REGION_FIRST_MEASURE);
    region.startPosition = readInt32(record, FINALE_REGION_START_POSITION);
    region.lastStaff = readInt16(record, FINALE_REGION_LAST_STAFF);
    region.lastMeasure = readInt16(record, FINALE_REGION_LAST_MEASURE);
    region.endPosition = readInt32(record, FINALE_REGION_END_POSITION);
    return region;
}

inline void writeRegion(void* record, const RegionFields& region) {
    writeInt16(record, FINALE_REGION_FRAME_ARGUMENT, region.frameArgument);
    writeInt16(record, FINALE_REGION_FIRST_STAFF, region.firstStaff);
    writeInt16(record, FINALE_REGION_FIRST_MEASURE, region.firstMeasure);
    writeInt32(record, FINALE_REGION_START_POSITION, region.startPosition);
    writeInt16(record, FINALE_REGION_LAST_STAFF, region.lastStaff);
    writeInt16(record, FINALE_REGION_LAST_MEASURE, region.lastMeasure);
    writeInt32(record, FINALE_REGION_END_POSITION, region.endPosition);
}

// EntryFrame: the 32-bit address of its first Entry and the number of entries.
inline void writeFrame(void* frame, std::uint32_t entriesAddress, std::int16_t count) {
    writeField(frame, FINALE_FRAME_ENTRIES, 4, entriesAddress);
    writeInt16(frame, FINALE_FRAME_COUNT, count);
}

// Entry: the fields of one note, chord or rest besides its EntryNote records.
struct EntryFields {
    std::int32_t number = 0;
    std::int16_t dura = 0;
    std::uint32_t ef = 0;
    std::uint16_t xef = 0;
    std::int16_t numNotes = 0;
    std::int32_t elldur = 0;
    std::int32_t actdur = 0;
};

inline EntryFields readEntry(const void* record) {
    EntryFields entry;
    entry.number = readInt32(record, FINALE_ENTRY_NUMBER);
    entry.dura = readInt16(record, FINALE_ENTRY_DURA);
    entry.ef = readUint32(record, FINALE_ENTRY_EF);
    entry.xef = readUint16(record, FINALE_ENTRY_XEF);
    entry.numNotes = readInt16(record, FINALE_ENTRY_NUM_NOTES);
    entry.elldur = readInt32(record, FINALE_ENTRY_ELLDUR);
    entry.actdur = readInt32(record, FINALE_ENTRY_ACTDUR);
    return entry;
}

inline void writeEntry(void* record, const EntryFields& entry) {
    writeInt32(record, FINALE_ENTRY_NUMBER, entry.number);
    writeInt16(record, FINALE_ENTRY_DURA, entry.dura);
    writeField(record, FINALE_ENTRY_EF, 4, entry.ef);
    writeField(record, FINALE_ENTRY_XEF, 2, entry.xef);
    writeInt16(record, FINALE_ENTRY_NUM_NOTES, entry.numNotes);
    writeInt32(record, FINALE_ENTRY_ELLDUR, entry.elldur);
    writeInt32(record, FINALE_ENTRY_ACTDUR, entry.actdur);
}

// The EntryNote at index (0 to 11) inside an Entry.
inline const unsigned char* entryNote(const void* entry, int index) {
    return static_cast<const unsigned char*>(entry) + FINALE_ENTRY_NOTES + index * FINALE_NOTE_SIZE;
}

inline unsigned char* entryNote(void* entry, int index) {
    return static_cast<unsigned char*>(entry) + FINALE_ENTRY_NOTES + index * FINALE_NOTE_SIZE;
}

// EntryNote: one note of an entry.
struct NoteFields {
    std::int16_t tcd = 0;
    std::int16_t alteration = 0;
    std::int16_t noteId = 0;
    std::uint32_t flag = 0;
};

inline NoteFields readNote(const void* record) {
    NoteFields note;
    note.tcd = readInt16(record, FINALE_NOTE_TCD);
    note.alteration = readInt16(record, FINALE_NOTE_ALTERATION);
    note.noteId = readInt16(record, FINALE_NOTE_ID);
    note.flag = readUint32(record, FINALE_NOTE_FLAG);
    return note;
}

inline void writeNote(void* record, const NoteFields& note) {
    writeInt16(record, FINALE_NOTE_TCD, note.tcd);
    writeInt16(record, FINALE_NOTE_ALTERATION, note.alteration);
    writeInt16(record, FINALE_NOTE_ID, note.noteId);
    writeField(record, FINALE_NOTE_FLAG, 4, note.flag);
}

// MeasureSpec: the meter of a measure, found under its measure number.
struct MeasureSpecFields {
    std::int16_t beats = 0;
    std::int16_t beatLength = 0; // host units per beat
};

inline MeasureSpecFields readMeasureSpec(const void* record) {
    return {readInt16(record, FINALE_MEASURE_SPEC_BEATS), readInt16(record, FINALE_MEASURE_SPEC_BEAT_LENGTH)};
}

inline void writeMeasureSpec(void* record, const MeasureSpecFields& measureSpec) {
    writeInt16(record, FINALE_MEASURE_SPEC_BEATS, measureSpec.beats);
    writeInt16(record, FINALE_MEASURE_SPEC_BEAT_LENGTH, measureSpec.beatLength);
}

// The key (FINALE_MEASURE_SPEC_KEY_SIZE bytes) under which a measure's MeasureSpec is found.
inline void writeMeasureSpecKey(void* key, std::int16_t measure) {
    writeInt16(key, FINALE_MEASURE_SPEC_KEY_MEASURE, measure);
    writeInt16(key, FINALE_MEASURE_SPEC_KEY_ZERO, 0);
}

inline std::int16_t readMeasureSpecKey(const void* key) {
    return readInt16(key, FINALE_MEASURE_SPEC_KEY_MEASURE);
}

// LyricAssignment: the two identifiers of an entry's syllable text.
struct LyricAssignmentFields {
    std::int16_t textId1 = 0;
    std::int16_t textId2 = 0;
};

inline LyricAssignmentFields readLyricAssignment(const void* record) {
    return {readInt16(record, FINALE_LYRIC_TEXT_ID1), readInt16(record, FINALE_LYRIC_TEXT_ID2)};
}

inline void writeLyricAssignment(void* record, const LyricAssignmentFields& assignment) {
    writeInt16(record, FINALE_LYRIC_TEXT_ID1, assignment.textId1);
    writeInt16(record, FINALE_LYRIC_TEXT_ID2, assignment.textId2);
}

// The key (FINALE_LYRIC_KEY_SIZE bytes) under which an entry's LyricAssignment is found.
inline void writeLyricKey(void* key, std::int32_t entryNumber) {
    writeInt32(key, FINALE_LYRIC_KEY_ENTRY, entryNumber);
    writeInt16(key, FINALE_LYRIC_KEY_ZERO, 0);
}

inline std::int32_t readLyricKey(const void* key) {
    return readInt32(key, FINALE_LYRIC_KEY_ENTRY);
}

// TupletDefinition: the tuplet that begins at an entry, found under the entry's number.
struct TupletFields {
    std::int16_t actual = 0; // notes played ...
    std::int16_t normal = 0; // ... in the time of this many
    std::int32_t span = 0;   // notated host units of the entries it covers
};

inline TupletFields readTuplet(const void* record) {
    return {readInt16(record, FINALE_TUPLET_ACTUAL), readInt16(record, FINALE_TUPLET_NORMAL),
            readInt32(record, FINALE_TUPLET_SPAN)};
}

inline void writeTuplet(void* record, const TupletFields& tuplet) {
    writeInt16(record, FINALE_TUPLET_ACTUAL, tuplet.actual);
    writeInt16(record, FINALE_TUPLET_NORMAL, tuplet.normal);
    writeInt32(record, FINALE_TUPLET_SPAN, tuplet.span);
}

// The key (FINALE_TUPLET_KEY_SIZE bytes) under which the tuplet beginning at an entry is found.
inline void writeTupletKey(void* key, std::int32_t entryNumber) {
    writeInt32(key, FINALE_TUPLET_KEY_ENTRY, entryNumber);
    writeInt16(key, FINALE_TUPLET_KEY_ZERO, 0);
}

} // namespace kelvane
