#pragma once

#include "PartNotes.h"

#include <utility>
#include <vector>

namespace plim::test {

// A note as played: onset and length in quarter notes, its beat where it sounds.
Note playedNote(double onQuarters, double lengthQuarters, int pitch);

// A part of notes played at the given onsets for the given lengths (quarter notes), their pitches
// rising by a semitone from `pitch`.
PartNotes played(const std::vector<std::pair<double, double>>& onsetsAndLengths, int pitch = 60);

// The beat times of a tempo that changes smoothly: periods from `first` to `last` seconds, `count` beats.
std::vector<double> playedBeats(int count, double first, double last);

// The time of `position` beats (with a fraction) along `beats`.
double timeOf(const std::vector<double>& beats, double position);

// A piece of four beats to a measure: a bass note on every downbeat, a chord on beat 3, eighth notes in
// the melody, each note a little early or late (`jitter` seconds at most); times in `beats`, in file
// quarter notes at 120 a minute (two to a second).
PartNotes playedPiece(const std::vector<double>& beats, double jitter);

} // namespace plim::test
