#ifndef PLIMSOR_DURATIONQUANTISER_H
#define PLIMSOR_DURATIONQUANTISER_H

#include "Articulation.h"
#include "PartNotes.h"
#include "TimeGrid.h"

#include <vector>

namespace plim {

// Decides where each chord of each voice of every part ends. The played length divided by the file's
// articulation ratio estimates the written length; among the grid points up to the voice's next onset,
// an end costs its squared distance from that estimate (in units of the expected spread) plus a price
// for its place in the beat that is lower the more onsets of the piece fall there; ending right at the
// next onset (no rest) earns a bonus. Drum hits last until the next hit, a quarter note at most.
void chooseDurations(std::vector<PartNotes>& parts, const TimeGrid& grid, const Articulation& articulation);

} // namespace plim

#endif
