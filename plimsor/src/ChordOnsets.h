#pragma once

#include "PartNotes.h"

namespace plim {

// Notes of one part that a player strikes as one chord, a little apart, start together: every note that
// starts at most `window` after the first note of its group (times in the notes' unit), and whose pitch
// the group does not have yet, starts with that first note and ends where it ended. The notes stay in
// order of onset, then pitch.
void gatherChordOnsets(PartNotes& part, double window);

} // namespace plim
