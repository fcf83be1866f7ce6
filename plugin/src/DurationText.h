#pragma once

#include "TextBuffer.h"

#include <cstdint>

namespace kelvane {

// Writes the GUIDO duration suffix ('/4', '*3/8', '*2', '/6' for a triplet quarter) of a
// duration notated as notated and played as played, in host units, into buffer.
void formatDuration(std::int64_t notated, std::int64_t played, TextBuffer& buffer);

// Sets numerator/denominator to the meter of measure, read from the host's MeasureSpec; 4/4 when
// the host has no MeasureSpec for the measure.
void measureMeter(std::int16_t measure, std::int32_t* numerator, std::int32_t* denominator);

// Adds a/b to the fraction p/q in place, without reducing it.
void addFraction(std::int64_t a, std::int64_t b, std::int64_t* p, std::int64_t* q);

// The filler event: the rest sign "_" for selector 1, the invisible event "empty" for any other.
const char* fillerEvent(int selector);

// Writes the rest (selector 1) or invisible event (any other selector) that fills a measure of
// meter numerator/denominator from position on, and returns 1; returns 0 and writes nothing when
// the measure is full or its length cannot be expressed in host units.
int formatMeasureFill(std::int64_t position, std::int32_t numerator, std::int32_t denominator, int selector,
                      TextBuffer& buffer);

} // namespace kelvane
