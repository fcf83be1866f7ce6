#pragma once

#include "PartNotes.h"

namespace plim {

// Puts the notes of each rolled chord (an arpeggio as notation programs play it: three or more notes
// entering one after another a little apart, further apart than a chord played by hand, and all ending
// together) at the onset of its first note,
// where the chord is written. Drum parts are left alone; the notes stay in order of onset, then pitch.
void alignRolledChords(PartNotes& part);

} // namespace plim
