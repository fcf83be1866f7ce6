#pragma once

namespace vostrel {

class RecordList;

// The time and chord phase, on the main list in file order; prints its progress. After it, every
// record has its start time, back and irest records are gone, chords are linked and marked, and the
// list is in time order.
void computeTimesAndChords(RecordList& records);

// Gives every record of a list in file order its start time in divisions: notes advance the time by
// their duration (chord tones take the start of the note they sound with), back and irest records
// move it back or forth. Returns the number of back and irest records it met.
int computeTimes(RecordList& list);

// Takes every back and irest record out of the list and gives it up.
void dropSkipRecords(RecordList& list);

// Links the notes of each chord (a note and the chord tones that follow it directly) and marks their
// chord states per track, longest duration and, for chords across tracks, a label counted from 1.
void markChords(RecordList& list);

} // namespace vostrel
