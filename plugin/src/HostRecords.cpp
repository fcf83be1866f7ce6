#include "HostRecords.h"

#include "DurationText.h"

namespace kelvane {

namespace {

// The order is a ranking, since loadSyllable stops at the first tag that answers.
const std::uint32_t lyricTags[] = {FINALE_TAG_LYRIC_FIRST, FINALE_TAG_LYRIC_SECOND, FINALE_TAG_LYRIC_THIRD};

} // namespace

void* loadFrame(std::int16_t frameArgument, int staff, int measure, int layer) {
    return HostLoadFrame(frameArgument, static_cast<std::int16_t>(staff), static_cast<std::int16_t>(measure),
                         static_cast<std::int16_t>(layer), 1, FINALE_INTERFACE_VERSION);
}

void releaseFrame(void* frame) {
    HostReleaseFrame(frame, FINALE_INTERFACE_VERSION);
}

int frameEntryCount(const void* frame) {
    if (frame == nullptr) {
        return 0;
    }
    const int count = readInt16(frame, FINALE_FRAME_COUNT);
    return count > 0 ? count : 0;
}

// Neither the frame nor index is checked here, so callers pass a non-null frame and an index below
// frameEntryCount.
const unsigned char* frameEntry(const void* frame, int index) {
    // The frame stores a 32-bit address; a 64-bit host keeps its entry arrays below 4 GiB.
    const std::uintptr_t first = readUint32(frame, FINALE_FRAME_ENTRIES);
    return reinterpret_cast<const unsigned char*>(first) +
           static_cast<std::uintptr_t>(index) * FINALE_ENTRY_SIZE;
}

std::int32_t keyOfMeasure(int staff, int measure) {
    const std::int32_t context =
        HostStaffContext(static_cast<std::int16_t>(staff), 0, FINALE_INTERFACE_VERSION);
    return HostKeyOfMeasure(static_cast<std::int16_t>(measure), context, 1, 0, FINALE_INTERFACE_VERSION);
}

std::int32_t notePitch(const unsigned char* note, std::int32_t keyCode) {
    return HostNotePitch(note, static_cast<std::int16_t>(keyCode), FINALE_INTERFACE_VERSION);
}

void measureMeter(std::int16_t measure, std::int32_t* numerator, std::int32_t* denominator) {
    unsigned char key[FINALE_MEASURE_SPEC_KEY_SIZE] = {};
    writeMeasureSpecKey(key, measure);
    unsigned char measureSpec[FINALE_MEASURE_SPEC_SIZE] = {};
    // Handed over by address, so the capacity has to sit in a variable.
    std::int32_t size = FINALE_MEASURE_SPEC_SIZE;
    if (HostLoadRecord(FINALE_TAG_MEASURE_SPEC, key, measureSpec, &size, FINALE_INTERFACE_VERSION) == 0) {
        *numerator = 4;
        *denominator = 4;
        return;
    }
    meterOfBeats(readMeasureSpec(measureSpec), numerator, denominator);
}

bool loadTuplet(std::int32_t entryNumber, TupletFields* tuplet) {
    unsigned char key[FINALE_TUPLET_KEY_SIZE] = {};
    writeTupletKey(key, entryNumber);
    unsigned char record[FINALE_TUPLET_SIZE] = {};
    std::int32_t size = FINALE_TUPLET_SIZE;
    if (HostLoadRecord(FINALE_TAG_TUPLET, key, record, &size, FINALE_INTERFACE_VERSION) == 0) {
        return false;
    }
    *tuplet = readTuplet(record);
    return true;
}

Syllable loadSyllable(std::int32_t entryNumber) {
    unsigned char key[FINALE_LYRIC_KEY_SIZE] = {};
    writeLyricKey(key, entryNumber);
    Syllable syllable;
    for (const std::uint32_t tag : lyricTags) {
        unsigned char assignment[FINALE_LYRIC_ASSIGNMENT_SIZE] = {};
        std::int32_t size = FINALE_LYRIC_ASSIGNMENT_SIZE;
        if (HostLoadRecord(tag, key, assignment, &size, FINALE_INTERFACE_VERSION) == 0) {
            continue;
        }
        // One assignment ends the search: an entry with lyrics under the first and third tags
        // yields the first only.
        const LyricAssignmentFields ids = readLyricAssignment(assignment);
        std::int32_t zero = 0;
        HostLoadText(tag, ids.textId1, ids.textId2, syllable.text, FINALE_LYRIC_TEXT_CAPACITY, &zero, 0, 0, 0,
                     FINALE_INTERFACE_VERSION);
        // A host that fills the whole buffer without a NUL still gives a bounded syllable.
        syllable.text[FINALE_LYRIC_TEXT_CAPACITY - 1] = '\0';
        // Known means that an assignment was found, even if its text is empty; the zeroed buffer
        // stays an empty string when nothing is written to it.
        syllable.known = true;
        return syllable;
    }
    return syllable;
}

} // namespace kelvane
