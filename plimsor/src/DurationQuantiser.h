#ifndef PLIMSOR_DURATIONQUANTISER_H
#define PLIMSOR_DURATIONQUANTISER_H

#include "Articulation.h"
#include "PartNotes.h"
#include "TimeGrid.h"

namespace plim {

// Decides where each chord of each voice ends. The played length divided by the file's articulation
// ratio estimates the written length; among the grid points up to the voice's next onset, the end
// costs its squared distance from that estimate (in units of the expected spread) plus the same
// ln(division) price a grid point costs an onset; ending right at the next onset (no rest) earns a bonus.
void chooseDurations(PartNotes& part, const TimeGrid& grid, const Articulation& articulation);

} // namespace plim

#endif
