#pragma once

#include "PartNotes.h"

#include <vector>

namespace plim {

// Splits each keyboard part whose music needs both clefs (a tenth of its notes or more below G3 and as
// many above F4) into an upper and a lower staff, the lower one right after it and without a name.
// The split follows the hands: each chord (notes with one onset on the grid) goes to the staves whose
// hands lie nearest, a hand's notes within its reach, and each hand follows the notes it plays, so
// that a line that wanders across middle C stays on its staff. A grace note goes with its note. The
// parts' onsets must be on the grid; they must not have voices yet. In a recorded performance (`played`)
// the lower staff is marked as the left hand's, which gets the bass clef unless the treble clef needs
// fewer ledger lines; the staves of a file that keeps to its clock get the clef of their range, as
// always.
void splitKeyboardParts(std::vector<PartNotes>& parts, bool played);

} // namespace plim
