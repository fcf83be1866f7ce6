#pragma once

#include <vector>

namespace plim {

// A moment where notes start, with how strongly it marks a beat (its accent).
struct Onset {
    double seconds = 0;
    double weight = 1;
};

// The beats of music that starts notes at `onsets` (in time order), in seconds, from at or before the
// first onset to at or after `end`. First the tempo, window by window: the beat period whose multiples
// the intervals between onsets (weighed by their accents) fill best, near a usual tempo and changing
// little from one window to the next; then the beats themselves: the sequence of times that meets the
// strongest onsets while its intervals stay near that tempo (dynamic programming over 10 ms frames), so
// that the beat follows a tempo that speeds up and slows down and goes on through rests and held notes.
std::vector<double> trackBeats(const std::vector<Onset>& onsets, double end);

} // namespace plim
