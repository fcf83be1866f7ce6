#pragma once

#include "Score.h"

#include <array>
#include <cstddef>
#include <map>

namespace kelvane::host {

// Puts the voices of one staff (each a layer of measures, keyed by an order number) into the host's
// four layers, measure by measure. A voice keeps its layer from measure to measure while it can; in
// a measure where it is new it takes a free layer, the lowest one no absent voice holds if there is
// one, so that a fifth voice of a staff finds room wherever one of the others rests. A voice that
// finds no free layer shares the layer in which its entries overlap the fewest others, as long as no
// more than two entries sound at once (the plug-in writes the entries that begin before the ones
// in front of them have ended as a sequence of their own); otherwise its notes are left out and
// counted in leftOutNotes. Entries of a shared measure are not put in time order here.
std::array<Layer, layerCount> assignLayers(std::map<int, Layer>& voices, std::size_t measureCount,
                                           long& leftOutNotes);

} // namespace kelvane::host
