#pragma once

#include "MeterMap.h"
#include "PartNotes.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace plim {

// How well a way of cutting the music into measures explains what happens on each sixteenth note of it.
// A meter, placed at a phase, gives every sixteenth a level: the measure's start, its middle where it has
// one (the third beat of 4/4, the second half of 12/8 and 6/4, the second and third half notes of 3/2),
// its other beats, the other eighths, the other sixteenths. On each sixteenth seven things happen or not:
// a note starts; the lowest note within two quarter notes either side starts; a note of a quarter note or
// longer starts; one of a dotted quarter or longer starts; three or more notes start; half or more of the
// pitch classes sounding over the next quarter note did not sound over the last (the harmony changes); a
// note is held across it. Each of them happens with its own chance on each level, and the likelihood of
// the meter is that of what happens, at the chances of each level as the music has them (the log of the
// product over sixteenths and things, in nats). Ordered, the chances must fall from the measure's start
// to the sixteenths (and those of a held note rise), as a meter's levels are marked: the likelihood then
// also says at which phase the measure starts.
class MetricLevels {
public:
    // The pitched notes' onsets (grace notes aside) must lie on the grid.
    MetricLevels(const std::vector<PartNotes>& parts, Units unitsPerQuarter);

    // Whether the grid has sixteenths and the music has notes starting on enough of them.
    bool usable() const { return sixteenths_ > 0; }
    // The music's length in quarter notes, to its last onset.
    double quarters() const { return static_cast<double>(sixteenths_) / 4; }
    // The log-likelihood of measures of `meter` whose first starts `phase` sixteenths in (less than the
    // measure's length), with the chances ordered by level or free. Meters other than 2/4, 3/4, 4/4, 3/8,
    // 6/8, 9/8, 12/8, 6/4 and 3/2 are not measured (their likelihood is 0).
    double logLikelihood(const Meter& meter, int phase, bool ordered) const;

    // Where the measures of `meter` start (in sixteenths, the first at `phase`) when each may end a beat
    // or more early or late at the cost of `shiftCost` nats, the likeliest way at the chances each level
    // has in the measures placed at `phase`.
    std::vector<std::int64_t> measureStarts(const Meter& meter, int phase, double shiftCost) const;

private:
    static constexpr std::size_t eventKinds = 7;
    // For measures of each length (in sixteenths), what happens on the sixteenths at each place in them.
    struct Folded {
        int length = 0;
        std::vector<double> positions; // sixteenths at each place
        std::vector<std::array<double, eventKinds>> events;
    };
    const Folded& foldedFor(int length) const;

    std::int64_t sixteenths_ = 0; // to the last onset
    std::vector<std::bitset<eventKinds>> events_;
    std::vector<Folded> folded_;
};

} // namespace plim
