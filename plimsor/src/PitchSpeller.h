#pragma once

#include "KeyEstimator.h"
#include "PartNotes.h"

#include <vector>

namespace plim {

// The spelling of `pitch` at position `lineOfFifths` (C = 0, G = 1, F = -1, F# = 6, Bb = -2, ...);
// the position must name the pitch's class.
Spelling spellingAt(int pitch, int lineOfFifths);

// Spells every note of every part, onset by onset across all parts, on the line of fifths: each pitch
// class of an onset takes one of its two positions nearest to the running centre of the notes spelled so
// far (which follows modulations), choosing jointly so that the onset's notes lie close to that centre
// and to the key signature's centre and close together (a chord spelled in thirds); a note a semitone
// from its voice's next (or else previous) note leans to the spelling that makes that step a minor
// second. Double accidentals only when nothing else is near. Grace notes lean towards their note.
void spellPitches(std::vector<PartNotes>& parts, const KeyMap& keys, Units unitsPerQuarter);

} // namespace plim
