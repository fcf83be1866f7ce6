#pragma once

#include "Articulation.h"
#include "PartNotes.h"
#include "TimeGrid.h"

#include <vector>

namespace plim {

// Decides where each chord of each voice of every part ends. The played length divided by the file's
// articulation ratio estimates the written length; among the grid points up to the voice's next onset,
// an end costs its squared distance from that estimate (in units of the expected spread; at most a fixed
// price when the note sounds shorter, as a detached note may) plus a price for its place in the beat that
// is lower the more onsets of the piece fall there, and more for a triplet point inside a beat whose
// onsets are all plain; ending right at the next onset (no rest) earns a bonus. In a `played` part (a
// performance timed by its beats) the bonus is larger and a detached note costs less: players shorten
// notes that the score holds to the next one. Drum hits last until the next hit, a quarter note at most.
void chooseDurations(std::vector<PartNotes>& parts, const TimeGrid& grid, const Articulation& articulation,
                     bool played = false);

} // namespace plim
