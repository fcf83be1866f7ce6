#pragma once

#include "PartNotes.h"

#include <vector>

namespace plim {

// Whether the onsets keep to the file's own clock: they lie near the thirty-seconds and sixteenth
// triplets of its quarter notes (at some offset) clearly more often than near those of a clock a few per cent
// faster or slower. Files written by notation programs and sequencers do, even with a player's timing
// added; a performance recorded without a click does not, and its tempo, time and key signatures are the
// recording program's defaults. Files with too few onsets to tell are taken to keep to their clock.
bool followsFileClock(const std::vector<PartNotes>& parts);

} // namespace plim
