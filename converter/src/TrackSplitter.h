#pragma once

#include <memory>

namespace vostrel {

class RecordList;
class SubtrackTable;

// The splitting phase: for every track that has notes (the unmarked track first, then 0 to 9), the
// subtracks in which no two notes or chords overlap, appended to the table; each also holds every
// record of the list that is not a note. The records are shared with the list.
void splitTracks(RecordList& records, SubtrackTable& subtracks);

// A new list with every note of the track (-1 for the unmarked track) and every record that is not a
// note, in list order, each with a reference of its own. The given list is not changed.
std::unique_ptr<RecordList> collectTrack(RecordList& list, int track);

// True when some note (or chord) of the list starts before the one before it has ended.
bool hasOverlap(const RecordList& list);

// Moves a voice out of the list: greedily, every note (with the rest of its chord) that starts at or
// after the end of the last note taken; non-note records met on the way are shared with the voice.
std::unique_ptr<RecordList> extractVoice(RecordList& list);

} // namespace vostrel
