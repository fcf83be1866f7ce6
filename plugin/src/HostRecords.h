#pragma once

#include "LyricText.h"
#include "kelvane/FinaleHostApi.h"
#include "kelvane/RecordFields.h"

#include <cstdint>

namespace kelvane {

// Every call of the export into the host goes through these functions; the records they hand out
// belong to the host.

// Borrows the EntryFrame of a staff, measure and layer (host-owned), or null; give it back with
// releaseFrame, null included.
void* loadFrame(std::int16_t frameArgument, int staff, int measure, int layer);
void releaseFrame(void* frame);

// Number of entries of an EntryFrame; 0 for a null frame or a count of 0 or less.
int frameEntryCount(const void* frame);

// The Entry at index of a frame (host-owned); the frame's 32-bit entry address is widened.
const unsigned char* frameEntry(const void* frame, int index);

// The KeyCode in effect in measure of staff, sign-extended.
std::int32_t keyOfMeasure(int staff, int measure);

// The chromatic key number (60 = middle C) of an EntryNote inside a host Entry, in keyCode.
std::int32_t notePitch(const unsigned char* note, std::int32_t keyCode);

// Sets numerator/denominator to the meter of measure, read from the host's MeasureSpec; 4/4 when
// the host has no MeasureSpec for the measure.
void measureMeter(std::int16_t measure, std::int32_t* numerator, std::int32_t* denominator);

// The tuplet that begins at entryNumber, from the host's TupletDefinition; false when the host has
// none.
bool loadTuplet(std::int32_t entryNumber, TupletFields* tuplet);

// Looks the syllable of entryNumber up under the three lyric tags in turn.
Syllable loadSyllable(std::int32_t entryNumber);

} // namespace kelvane
