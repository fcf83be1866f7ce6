#ifndef PLIMSOR_PITCHSPELLER_H
#define PLIMSOR_PITCHSPELLER_H

#include "KeyEstimator.h"
#include "PartNotes.h"

namespace plim {

// The spelling of `pitch` at position `lineOfFifths` (C = 0, G = 1, F = -1, F# = 6, Bb = -2, ...);
// the position must name the pitch's class.
Spelling spellingAt(int pitch, int lineOfFifths);

// Spells every note of the part's voices in the key in effect at its chord. Notes of the key's scale
// take their letter from it; any other note leans towards the neighbour it moves to (or came from) by
// a semitone, sharp going up and flat going down, and otherwise takes the spelling usual for its degree
// of the scale in major or minor.
void spellPitches(PartNotes& part, const KeyMap& keys);

} // namespace plim

#endif
