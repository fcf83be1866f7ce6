#pragma once

#include "MidiFile.h"
#include "Performance.h"

namespace plim {

// Pairs every note-on with its note-off (a note-on of velocity 0 is a note-off; overlapping notes of one
// pitch pair first-on, first-off) and sorts the notes into parts: one per track, one per channel in a
// format 0 file; drums (channel 10) into a part of their own. Parts without notes are dropped.
void extractNotes(const MidiFile& file, Performance& performance);

} // namespace plim
