#pragma once

#include "PartNotes.h"

namespace plim {

// Sorts the notes of a part (onsets on the grid) into voices of chords. Notes that start together and
// last about as long form a chord; a chord goes to a voice whose last chord, as played, is over (or
// nearly), the one nearest in pitch and least long silent; else to a new voice while there are fewer
// than `maxVoices`, else it cuts short the voice that frees soonest. Voices come out highest first;
// grace notes join the chord they lead into. Chord ends are left to the duration pass.
void separateVoices(PartNotes& part, int maxVoices);

} // namespace plim
