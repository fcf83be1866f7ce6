#pragma once

#include "PartNotes.h"

namespace plim {

// Marks as grace notes the very short notes that lead straight into a later note (ornaments and
// glissandi as notation programs play them), each pointing at the first longer note it leads to.
// Notes shorter than the grid's finest value only; drum parts are left alone. In a `played` part (a
// performance timed by its beats, where runs of short notes are common) a grace note also leads into its
// note within a tenth of a beat, and it and the grace notes before it come after a gap at least twice as
// long as the longest step between them and the note: squeezed in before the note, not a run of equal notes.
void markGraceNotes(PartNotes& part, const TimeGrid& grid, bool played = false);

} // namespace plim
