#ifndef PLIMSOR_TESTS_PLAYEDNOTES_H
#define PLIMSOR_TESTS_PLAYEDNOTES_H

#include "PartNotes.h"

#include <utility>
#include <vector>

namespace plim {

// A note as played: onset and length in quarter notes, its beat where it sounds.
Note playedNote(double onQuarters, double lengthQuarters, int pitch);

// A part of notes played at the given onsets for the given lengths (quarter notes), their pitches
// rising by a semitone from `pitch`.
PartNotes played(const std::vector<std::pair<double, double>>& onsetsAndLengths, int pitch = 60);

} // namespace plim

#endif
