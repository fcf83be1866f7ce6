#include "DownbeatTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

// A note of the test parts below: its beat, pitch and length in beats (a beat a quarter note).
struct BeatNote {
    int beat;
    int pitch;
    double length;
};

PartNotes partOf(const std::vector<BeatNote>& notes, Units perQuarter) {
    PartNotes part;
    for (const BeatNote& n : notes) {
        Note note;
        note.pitch = n.pitch;
        note.on = n.beat * perQuarter;
        note.onQuarters = n.beat;
        note.leadInQuarters = note.onQuarters;
        note.lengthQuarters = n.length;
        part.notes.push_back(note);
    }
    return part;
}

// The meters of the measures and where they start, as "3/4@0 3/4@3 ...", in beats.
std::string measuresOf(const MeterMap& map, int beats, Units perQuarter) {
    std::string text;
    for (const Measure& m : map.measuresUntil(beats * perQuarter))
        text += (text.empty() ? "" : " ") + std::to_string(m.meter.numerator) + "/" +
                std::to_string(m.meter.denominator) + "@" + std::to_string(m.start / perQuarter);
    return text;
}

// Where nothing but the harmony tells the measures (the same three notes' loudness, lowest note and
// length on every beat), its changes are the downbeats.
TEST(DownbeatTracker, FindsTheDownbeatsWhereTheHarmonyChanges) {
    constexpr Units perQuarter = 48;
    std::vector<BeatNote> notes;
    for (int beat = 0; beat < 24; ++beat) {
        const bool second = beat / 3 % 2 == 1; // C E G for three beats, then C F A
        for (int pitch : {48, second ? 53 : 52, second ? 57 : 55})
            notes.push_back({beat, pitch, 0.9});
    }
    EXPECT_EQ(measuresOf(trackDownbeats({partOf(notes, perQuarter)}, perQuarter, perQuarter), 24, perQuarter),
              "3/4@0 3/4@3 3/4@6 3/4@9 3/4@12 3/4@15 3/4@18 3/4@21");
}

// Where the notes are alike on every beat, the sustain pedal changed a little after every third beat (a
// player's pedal follows the harmony) marks the measures; a change a little before the beat counts for
// it too (here the beat before the first change is an upbeat). Without the pedal the same notes give no
// such measures.
TEST(DownbeatTracker, FindsTheDownbeatsWhereThePedalChanges) {
    constexpr Units perQuarter = 48;
    std::vector<BeatNote> notes;
    for (int beat = 0; beat < 24; ++beat)
        for (int pitch : {48, 52, 55})
            notes.push_back({beat, pitch, 0.9});
    std::vector<double> pedal;
    for (int beat = 1; beat < 24; beat += 3) {
        pedal.push_back(beat + (beat % 2 == 0 ? 0.1 : -0.1)); // up just after or just before the beat
        pedal.push_back(beat + 0.2);                          // and down again
    }
    const std::string threes = "1/4@0 3/4@1 3/4@4 3/4@7 3/4@10 3/4@13 3/4@16 3/4@19 3/4@22";
    EXPECT_EQ(measuresOf(trackDownbeats({partOf(notes, perQuarter)}, perQuarter, perQuarter, pedal), 24,
                         perQuarter),
              threes);
    EXPECT_NE(measuresOf(trackDownbeats({partOf(notes, perQuarter)}, perQuarter, perQuarter), 24, perQuarter),
              threes);
}

// Where the beats found slip (a beat too few between two downbeats), the measure there is cut short
// and the measures after it keep the piece's meter: one meter for the piece, not a new one for each
// slip.
TEST(DownbeatTracker, CutsAMeasureShortWhereTheBeatsSlip) {
    constexpr Units perQuarter = 48;
    std::vector<BeatNote> notes;
    const std::vector<int> downbeats{0, 3, 6, 9, 12, 14, 17, 20, 23, 26};
    for (int beat = 0; beat < 29; ++beat) {
        if (std::find(downbeats.begin(), downbeats.end(), beat) != downbeats.end()) {
            notes.push_back({beat, 43, 2.7});
            notes.push_back({beat, 67, 0.9});
        } else {
            notes.push_back({beat, 64 + beat % 3, 0.4});
        }
    }
    EXPECT_EQ(measuresOf(trackDownbeats({partOf(notes, perQuarter)}, perQuarter, perQuarter), 29, perQuarter),
              "3/4@0 3/4@3 3/4@6 3/4@9 2/4@12 3/4@14 3/4@17 3/4@20 3/4@23 3/4@26");
}

// Bass notes that mark every other beat do not make a waltz two beats to the measure where they are
// drums or grace notes: neither marks a beat.
TEST(DownbeatTracker, DrumsAndGraceNotesMarkNoBeat) {
    constexpr Units perQuarter = 48;
    const PartNotes waltz = measuresOf(3, 16, 0, perQuarter, perQuarter);
    PartNotes drums;
    drums.info.drums = true;
    PartNotes graces = waltz;
    for (int beat = 0; beat < 48; beat += 2) {
        Note note;
        note.pitch = 36;
        note.on = beat * perQuarter;
        note.onQuarters = beat;
        note.leadInQuarters = beat;
        note.lengthQuarters = 1.9;
        drums.notes.push_back(note);
        note.grace = true;
        graces.notes.push_back(note);
    }
    const std::string waltzMeasures =
        measuresOf(trackDownbeats({waltz}, perQuarter, perQuarter), 48, perQuarter);
    EXPECT_EQ(measuresOf(trackDownbeats({waltz, drums}, perQuarter, perQuarter), 48, perQuarter),
              waltzMeasures);
    EXPECT_EQ(measuresOf(trackDownbeats({graces}, perQuarter, perQuarter), 48, perQuarter), waltzMeasures);
}

// Four beats to the measure where the third beat is marked less than the first and more than the
// others; two where every other beat is marked alike.
TEST(DownbeatTracker, TellsFourBeatsFromTwoByTheThirdBeat) {
    constexpr Units perQuarter = 48;
    struct Case {
        const char* name;
        std::vector<BeatNote> third; // at beat 0 of the measure
        std::string meter;
    };
    const Case cases[] = {
        {"third beat marked less", {{0, 60, 0.9}}, "4/4"},
        {"third beat marked as the first", {{0, 43, 1.9}, {0, 67, 0.9}}, "2/4"},
    };
    for (const Case& c : cases) {
        std::vector<BeatNote> notes;
        for (int m = 0; m < 12; ++m) {
            notes.push_back({4 * m, 43, 1.9});
            notes.push_back({4 * m, 67, 0.9});
            notes.push_back({4 * m + 1, 65, 0.4});
            for (const BeatNote& n : c.third)
                notes.push_back({4 * m + 2, n.pitch, n.length});
            notes.push_back({4 * m + 3, 66, 0.4});
        }
        const std::string measures =
            measuresOf(trackDownbeats({partOf(notes, perQuarter)}, perQuarter, perQuarter), 48, perQuarter);
        EXPECT_EQ(measures.substr(0, 3), c.meter) << c.name << ": " << measures;
    }
}

// A piece keeps its measure length where a few measures look like another one, and its last measure,
// which the music need not fill, keeps the meter of the one before.
TEST(DownbeatTracker, KeepsOneMeasureLengthToTheEnd) {
    constexpr Units perQuarter = 48;
    std::vector<BeatNote> notes;
    for (int beat = 0; beat < 48; ++beat) {
        const bool twoBeats = beat >= 20 && beat < 28; // two measures marked every other beat
        if (beat % 4 == 0 || (twoBeats && beat % 2 == 0)) {
            notes.push_back({beat, 43, 1.9});
            notes.push_back({beat, 67, 0.9});
        } else {
            notes.push_back({beat, 64 + beat % 4, 0.4});
        }
    }
    notes.push_back({48, 43, 0.9});
    std::string expected;
    for (int m = 0; m < 13; ++m)
        expected += (m ? " 4/4@" : "4/4@") + std::to_string(4 * m);
    EXPECT_EQ(measuresOf(trackDownbeats({partOf(notes, perQuarter)}, perQuarter, perQuarter), 49, perQuarter),
              expected);
}

} // namespace
} // namespace plim
