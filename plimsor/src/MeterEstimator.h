#pragma once

#include "Articulation.h"
#include "MeterMap.h"
#include "PartNotes.h"
#include "Performance.h"

#include <vector>

namespace plim {

// The meter the file's time-signature events give. A first measure whose own meter lasts just that
// measure and is shorter than the next meter's measure is written as an upbeat in the next meter (the
// way notation programs export an upbeat).
MeterMap meterFromEvents(const Performance& performance, Units unitsPerQuarter);

// Estimates one meter for the whole piece from the notes (onsets on the grid, their eighths counted from
// where the music lies): the measure length and upbeat whose measure starts carry the strongest accents
// (many and long notes, bass notes, bass drums and cymbals) and whose later beats carry the backbeat drums
// (snares, claps), short upbeats being likelier than long ones, and measures in which the last note stops
// in the first half less likely; then simple or compound time (and 3/2 or 6/4) from where the middle
// accents fall, and 2/2 rather than 4/4 at fast tempi.
MeterMap estimateMeter(const std::vector<PartNotes>& parts, const Articulation& articulation,
                       double quarterBpm, Units unitsPerQuarter);

} // namespace plim
