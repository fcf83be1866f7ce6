#ifndef PLIMSOR_ARTICULATION_H
#define PLIMSOR_ARTICULATION_H

#include "PartNotes.h"

#include <vector>

namespace plim {

// How long notes sound against their written value in this file: notation programs play them
// almost full length, players shorten them. Measured on notes followed closely by another onset.
struct Articulation {
    double ratio = 0.95;  // typical sounding length / written length
    double spread = 0.05; // typical relative deviation from that ratio
};

// Measures the articulation of all parts, whose onsets must be on the grid already.
Articulation measureArticulation(const std::vector<PartNotes>& parts, Units unitsPerQuarter);

} // namespace plim

#endif
