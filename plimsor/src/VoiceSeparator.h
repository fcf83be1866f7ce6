#ifndef PLIMSOR_VOICESEPARATOR_H
#define PLIMSOR_VOICESEPARATOR_H

#include "Articulation.h"
#include "PartNotes.h"

namespace plim {

// Sorts the notes of a part into voices of chords. Notes that start together and last about as long
// form a chord; a chord goes to the free voice nearest in pitch, or to a new voice while there are
// fewer than `maxVoices`, or else cuts short the voice that frees soonest. Voices come out highest
// first; grace notes join the chord they lead into. Chord ends are left to the duration pass.
void separateVoices(PartNotes& part, int maxVoices, const Articulation& articulation, Units unitsPerQuarter);

} // namespace plim

#endif
