#pragma once

#include "PartNotes.h"
#include "Performance.h"

#include <optional>
#include <vector>

namespace plim {

// The beats a performance was played to, as its notes give them.
struct BeatTimeline {
    std::vector<double> beats;        // seconds, in order
    double quartersPerBeat = 1;       // 1.5 where the beats divide in three (a dotted quarter note)
    std::vector<double> pedalChanges; // where a sustain pedal goes down or up, in quarter notes as the notes

    // The tempo in quarter notes a minute: that of the median beat.
    double quarterBpm() const;
};

// Times the notes of a performance that keeps to no clock of the file's by the beats its notes give:
// every time, first in seconds by the file's tempo events, becomes a number of beats from the first
// beat times the quarter notes of a beat. Before the beats are sought, the notes of a chord struck a
// little apart start together; every onset marks the beat by its accent: more for more notes and louder
// ones, for a note in the bass, and for a long one. Music that lasts longer than three hours (no
// performance does; a damaged or made-up file may) is left as it is, and the result is empty.
std::optional<BeatTimeline> timeByBeats(std::vector<PartNotes>& parts, const Performance& performance);

} // namespace plim
