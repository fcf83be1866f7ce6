#pragma once

#include "TextOutput.h"
#include "kelvane/RecordFields.h"

#include <cstdint>

namespace kelvane {

// Writes the GUIDO duration suffix ('/4', '*3/8', '*2', '/6' for a triplet quarter) of a
// duration notated as notated and played as played, in host units.
void writeDuration(TextOutput& output, std::int64_t notated, std::int64_t played);

// A tuplet in force: actual notes in the time of normal ones (1 in the time of 1 outside tuplets).
struct TupletRatio {
    std::int64_t actual = 1;
    std::int64_t normal = 1;
};

// Writes the duration suffix of a note of a tuplet: what writeDuration writes where that is the
// note's exact length (a triplet, a quintuplet), else the exact length, which host units hold only
// rounded ('*3/28' for a quarter of a 7:3 tuplet, where writeDuration writes '*439/4096').
void writeTupletDuration(TextOutput& output, std::int64_t notated, std::int64_t played, TupletRatio ratio);

// Sets numerator/denominator to the meter of a MeasureSpec's beats and beat length.
void meterOfBeats(const MeasureSpecFields& measureSpec, std::int32_t* numerator, std::int32_t* denominator);

// Adds a/b to the fraction p/q in place, without reducing it.
void addFraction(std::int64_t a, std::int64_t b, std::int64_t* p, std::int64_t* q);

// The event that fills time without a note: a rest or an invisible event.
enum class Filler { rest, empty };

// Writes the filler event of a duration notated and played as given, with its blank ('_/4 ',
// 'empty*3/8 '); an entry without notes is written as such a rest too.
void writeFiller(TextOutput& output, Filler filler, std::int64_t notated, std::int64_t played);

// Writes a rest of a tuplet as writeFiller does, with the duration of writeTupletDuration.
void writeTupletFiller(TextOutput& output, Filler filler, std::int64_t notated, std::int64_t played,
                       TupletRatio ratio);

// Writes the filler event of numerator/denominator whole notes, unreduced ('_*8/4 ').
void writeFractionFiller(TextOutput& output, Filler filler, std::int64_t numerator, std::int64_t denominator);

// Writes the filler that completes a measure of meter numerator/denominator from position on and
// returns true; returns false and writes nothing when the measure is full or its length cannot be
// expressed in host units.
bool writeMeasureFill(TextOutput& output, std::int64_t position, std::int32_t numerator,
                      std::int32_t denominator, Filler filler);

} // namespace kelvane
