#pragma once

#include "Score.h"

#include <optional>
#include <vector>

namespace kelvane::host {

// What fitting layers into their measures changed, counted over a score.
struct MeasureFitCounts {
    long leftOut = 0;     // entries that began after the end of their measure
    long cut = 0;         // entries that ended after it and now end with it
    long restsAdded = 0;  // rests that fill a gap of a length host units hold only rounded
    long gapsRounded = 0; // such gaps that no rest the plug-in writes exactly can fill
};

// A rest from start lasting length that the plug-in writes exactly, if there is one: a length of
// whole host units is a rest of that length; a length whose denominator is a power of two times an
// odd number (3 for a triplet) is the rest of a tuplet of that many notes (in the time of 2 for a
// triplet). A rest played at ratio (played to notated, as the notes around it) is taken first where
// that gives a notated length of whole host units.
std::optional<Entry> exactRest(Fraction start, Fraction length, Fraction ratio = Fraction{1, 1});

// Fits the entries of one layer in one measure, in time order, into the measure: its meter is
// meterLength long, and its content reaches to end (the meter's length, or further where the
// measure is overfull and every layer of the score goes on to end). An entry that begins after end
// is left out (a grace note at the very end stays), one that ends after it ends with it. A gap whose
// length is no whole number of host units (a triplet or quintuplet part of a note) would be filled
// by the plug-in with a rounded rest that shifts every later note of the layer: it gets a rest entry
// that the plug-in writes as the exact length. Beyond the meter, the layer is filled with rests up to
// end. Entries keep their time order.
void fitMeasure(std::vector<Entry>& entries, Fraction meterLength, Fraction end, MeasureFitCounts& counts);

} // namespace kelvane::host
