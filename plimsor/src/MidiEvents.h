#pragma once

#include "MidiFile.h"
#include "Performance.h"

#include <string>

namespace plim {

// Collects the tempo, time-signature and key-signature events of every track into `performance`, in
// time order (at equal times, a later track's event after an earlier track's).
void collectMetaEvents(const MidiFile& file, Performance& performance);

// Collects the times where a sustain pedal (controller 64) goes down or up, on any channel of any track,
// into `performance`, in time order. A pedal is down at a value of 64 or more.
void collectPedalChanges(const MidiFile& file, Performance& performance);

// The text of a track's first name event, reduced to printable ASCII without quotes; empty if none.
std::string trackName(const MidiTrack& track);

// Tempo in quarter notes per minute.
double quarterBpm(std::uint32_t microsPerQuarter);

} // namespace plim
