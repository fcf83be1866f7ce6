#pragma once

#include "PartNotes.h"

#include <vector>

namespace plim {

// How long notes sound against their written value in this file: notation programs play them
// almost full length, players shorten them by varying amounts. Measured on notes followed closely by
// another onset, as the range that holds most of their sounding length / written length.
struct Articulation {
    double low = 0.75;
    double high = 1.0;
};

// Measures the articulation of all parts, whose onsets must be on the grid already.
Articulation measureArticulation(const std::vector<PartNotes>& parts, Units unitsPerQuarter);

} // namespace plim
