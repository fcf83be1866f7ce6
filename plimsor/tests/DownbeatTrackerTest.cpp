#include "DownbeatTracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

// A part of `measures` measures of `beats` beats, each beat `beatUnits` long: a long bass note on each
// downbeat, one short note on every other beat; `upbeat` beats of short notes before.
PartNotes measuresOf(int beats, int measures, int upbeat, Units beatUnits, Units perQuarter) {
    PartNotes part;
    const double quartersPerBeat = static_cast<double>(beatUnits) / static_cast<double>(perQuarter);
    auto add = [&](int beat, int pitch, double lengthBeats) {
        Note note;
        note.pitch = pitch;
        note.on = beat * beatUnits;
        note.onQuarters = beat * quartersPerBeat;
        note.leadInQuarters = note.onQuarters;
        note.lengthQuarters = lengthBeats * quartersPerBeat;
        part.notes.push_back(note);
    };
    for (int b = 0; b < upbeat; ++b)
        add(b, 67, 0.4);
    for (int m = 0; m < measures; ++m)
        for (int b = 0; b < beats; ++b) {
            const int beat = upbeat + m * beats + b;
            if (b == 0) {
                add(beat, 43, beats * 0.9);
                add(beat, 67, 0.9);
            } else {
                add(beat, 64 + b, 0.4);
            }
        }
    return part;
}

TEST(DownbeatTracker, MeasuresStartWhereTheDownbeatsAre) {
    constexpr Units perQuarter = 48;
    struct Case {
        const char* name;
        int beats, upbeat;
        Units beatUnits;
        Meter meter;
    };
    const Case cases[] = {
        {"two beats", 2, 0, perQuarter, {2, 4}},
        {"three beats", 3, 0, perQuarter, {3, 4}},
        {"four beats", 4, 0, perQuarter, {4, 4}},
        {"three beats after an upbeat of one", 3, 1, perQuarter, {3, 4}},
        {"four beats after an upbeat of three", 4, 3, perQuarter, {4, 4}},
        {"two dotted quarter notes", 2, 0, perQuarter * 3 / 2, {6, 8}},
    };
    for (const Case& c : cases) {
        const MeterMap map = trackDownbeats({measuresOf(c.beats, 16, c.upbeat, c.beatUnits, perQuarter)},
                                            c.beatUnits, perQuarter);
        const std::vector<Measure> measures = map.measuresUntil((16 * c.beats + c.upbeat) * c.beatUnits);
        ASSERT_GE(measures.size(), 16u) << c.name;
        const std::size_t first = c.upbeat > 0 ? 1 : 0;
        EXPECT_EQ(measures[first].start, c.upbeat * c.beatUnits) << c.name;
        for (std::size_t m = first; m < measures.size(); ++m) {
            EXPECT_EQ(measures[m].meter, c.meter) << c.name << " measure " << m;
            EXPECT_EQ(measures[m].start, (c.upbeat + static_cast<int>(m - first) * c.beats) * c.beatUnits)
                << c.name << " measure " << m;
        }
    }
}

} // namespace
} // namespace plim
