#include "BeatTime.h"
#include "BeatTracker.h"
#include "ChordOnsets.h"
#include "ClockFit.h"
#include "Converter.h"
#include "DownbeatTracker.h"
#include "MidiBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

namespace plim {
namespace {

// A fixed sequence of numbers spread evenly over [-1, 1] (a linear congruential generator), so that
// "played" timing is the same in every run.
class Wobble {
public:
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2 - 1;
    }

private:
    std::uint64_t state_ = 12345;
};

// The beat times of a tempo that changes smoothly: periods from `first` to `last` seconds, `count` beats.
std::vector<double> playedBeats(int count, double first, double last) {
    std::vector<double> beats{0.5};
    for (int k = 1; k < count; ++k)
        beats.push_back(beats.back() + first + (last - first) * k / (count - 1));
    return beats;
}

// The time of `position` beats (with a fraction) along `beats`.
double timeOf(const std::vector<double>& beats, double position) {
    const auto k = std::min(static_cast<std::size_t>(position), beats.size() - 2);
    return beats[k] + (position - static_cast<double>(k)) * (beats[k + 1] - beats[k]);
}

// A piece of four beats to a measure: a bass note on every downbeat, a chord on beat 3, eighth notes in
// the melody, each note a little early or late (`jitter` seconds at most); times in `beats`, in file
// quarter notes at 120 a minute (two to a second).
PartNotes playedPiece(const std::vector<double>& beats, double jitter) {
    Wobble wobble;
    PartNotes part;
    auto add = [&](double position, int pitch, double lengthBeats, int velocity) {
        Note note;
        note.pitch = pitch;
        const double on = timeOf(beats, position) + jitter * wobble.next();
        note.onQuarters = 2 * on;
        note.leadInQuarters = note.onQuarters;
        note.lengthQuarters = 2 * (timeOf(beats, position + lengthBeats) - timeOf(beats, position)) * 0.9;
        note.velocity = velocity;
        part.notes.push_back(note);
    };
    const int measures = static_cast<int>(beats.size() - 2) / 4;
    for (int m = 0; m < measures; ++m) {
        add(4 * m, 43, 2, 90);
        add(4 * m + 2, 55, 2, 70);
        add(4 * m + 2, 59, 2, 70);
        for (int e = 0; e < 8; ++e)
            add(4 * m + 0.5 * e, 72 + (e * 3) % 7, 0.5, e % 2 == 0 ? 70 : 50);
    }
    std::stable_sort(part.notes.begin(), part.notes.end(),
                     [](const Note& a, const Note& b) { return a.onQuarters < b.onQuarters; });
    return part;
}

// How many of `found` lie within `tolerance` seconds of one of `expected`.
std::size_t hits(const std::vector<double>& found, const std::vector<double>& expected, double tolerance) {
    std::size_t count = 0;
    for (double t : expected)
        count +=
            std::any_of(found.begin(), found.end(), [&](double f) { return std::fabs(f - t) <= tolerance; });
    return count;
}

TEST(ClockFit, FilesOnTheirGridKeepToTheirClockAndRecordingsDoNot) {
    struct Case {
        const char* name;
        std::vector<double> beats; // seconds
        double jitter;
        bool follows;
    };
    // On the file's clock: a beat every half second (a quarter note at 120 a minute), exact or with a
    // player's timing of up to 15 ms (0.03 quarter notes); off it: a tempo of its own that changes.
    const Case cases[] = {
        {"exact", playedBeats(66, 0.5, 0.5), 0.0, true},
        {"played to the click", playedBeats(66, 0.5, 0.5), 0.015, true},
        {"its own tempo", playedBeats(66, 0.55, 0.45), 0.015, false},
        {"slowing down", playedBeats(66, 0.6, 0.8), 0.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(followsFileClock({playedPiece(c.beats, c.jitter)}), c.follows) << c.name;
}

TEST(ClockFit, TooFewOnsetsToTellKeepToTheClock) {
    PartNotes part = playedPiece(playedBeats(10, 0.61, 0.43), 0.0);
    part.notes.resize(20);
    EXPECT_TRUE(followsFileClock({part}));
}

TEST(BeatTime, MusicLongerThanThreeHoursKeepsItsTimes) {
    // The same piece with its last note three hours later.
    std::vector<PartNotes> parts{playedPiece(playedBeats(66, 0.5, 0.75), 0.01)};
    parts[0].notes.back().onQuarters = 2 * 3 * 3600.0;
    const std::vector<Note> before = parts[0].notes;
    Performance performance;
    EXPECT_FALSE(timeByBeats(parts, performance).has_value());
    ASSERT_EQ(parts[0].notes.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(parts[0].notes[i].onQuarters, before[i].onQuarters);
}

TEST(BeatTracker, FollowsATempoThatChanges) {
    struct Case {
        const char* name;
        double first, last; // beat periods, seconds
    };
    const Case cases[] = {
        {"steady", 0.6, 0.6},
        {"speeding up", 0.7, 0.45},
        {"slowing down", 0.5, 0.8},
    };
    for (const Case& c : cases) {
        const std::vector<double> beats = playedBeats(66, c.first, c.last);
        std::vector<Onset> onsets;
        for (const Note& note : playedPiece(beats, 0.01).notes)
            if (onsets.empty() || note.onQuarters / 2 > onsets.back().seconds + 0.03)
                onsets.push_back({note.onQuarters / 2, note.pitch < 60 ? 3.0 : 1.0});
        const std::vector<double> found = trackBeats(onsets, beats[64]);
        const std::vector<double> expected(beats.begin(), beats.begin() + 64);
        EXPECT_GE(hits(found, expected, 0.05), 60u) << c.name;
        EXPECT_LE(found.size(), 68u) << c.name; // no beats between the beats
        EXPECT_LE(found.front(), onsets.front().seconds) << c.name;
        EXPECT_GE(found.back(), beats[64]) << c.name;
    }
}

TEST(BeatTracker, BeatsGoOnThroughAHeldNote) {
    // Quarter notes for eight beats, a note held for four, quarter notes again.
    std::vector<Onset> onsets;
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 17, 18, 19, 20})
        onsets.push_back({0.5 + 0.6 * k, k == 8 ? 2.0 : 1.0});
    const std::vector<double> found = trackBeats(onsets, 0.5 + 0.6 * 21);
    std::vector<double> expected;
    for (int k = 0; k <= 20; ++k)
        expected.push_back(0.5 + 0.6 * k);
    EXPECT_EQ(hits(found, expected, 0.03), expected.size());
}

TEST(ChordOnsets, NotesStruckALittleApartStartTogether) {
    struct Played {
        double on;
        int pitch;
    };
    struct Case {
        const char* name;
        std::vector<Played> notes;
        std::vector<double> onsets; // after, in the notes' order
    };
    const Case cases[] = {
        {"a chord spread over 30 ms", {{1.0, 48}, {1.02, 60}, {1.03, 64}}, {1.0, 1.0, 1.0}},
        {"notes 50 ms apart", {{1.0, 60}, {1.05, 62}}, {1.0, 1.05}},
        {"a pitch struck again", {{1.0, 60}, {1.02, 60}}, {1.0, 1.02}},
        {"the window counts from the first note", {{1.0, 60}, {1.03, 62}, {1.06, 64}}, {1.0, 1.0, 1.06}},
    };
    for (const Case& c : cases) {
        PartNotes part;
        for (const Played& p : c.notes) {
            Note note;
            note.pitch = p.pitch;
            note.onQuarters = p.on;
            note.lengthQuarters = 2.0 - p.on; // every note ends at 2
            part.notes.push_back(note);
        }
        gatherChordOnsets(part, 0.035);
        ASSERT_EQ(part.notes.size(), c.onsets.size()) << c.name;
        for (std::size_t i = 0; i < c.onsets.size(); ++i) {
            EXPECT_DOUBLE_EQ(part.notes[i].onQuarters, c.onsets[i]) << c.name << " note " << i;
            EXPECT_DOUBLE_EQ(part.notes[i].onQuarters + part.notes[i].lengthQuarters, 2.0) << c.name;
        }
    }
}

TEST(BeatTime, NotesOfAPerformanceAreTimedInItsBeats) {
    // Played slowing down from 0.5 to 0.75 seconds a beat; the file's clock runs at 120 a minute.
    const std::vector<double> beats = playedBeats(66, 0.5, 0.75);
    std::vector<PartNotes> parts{playedPiece(beats, 0.01)};
    Performance performance;
    performance.ticksPerQuarter = 480;
    const std::optional<BeatTimeline> timeline = timeByBeats(parts, performance);
    ASSERT_TRUE(timeline.has_value());
    EXPECT_EQ(timeline->quartersPerBeat, 1.0);
    EXPECT_NEAR(timeline->quarterBpm(), 60 / 0.625, 5);
    // Every note lies near an eighth note of the beats, the same offset from it throughout.
    const double offset = parts[0].notes.front().onQuarters;
    for (const Note& note : parts[0].notes) {
        const double eighths = 2 * (note.onQuarters - offset);
        EXPECT_NEAR(eighths, std::round(eighths), 0.2) << note.onQuarters;
    }
    EXPECT_NEAR(parts[0].notes.back().onQuarters - offset, 63.5, 0.25);
}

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

// The events of notes played at the given times (seconds, at 120 a minute and 480 ticks a quarter note:
// 960 ticks a second), as annotated bytes: note-ons and note-offs in time order, delta times as
// variable-length numbers.
std::string playedEvents(const std::vector<std::tuple<double, double, int, int>>& notes) {
    std::multimap<long, std::string> events; // tick, event bytes
    char text[32];
    for (const auto& [on, off, pitch, velocity] : notes) {
        std::snprintf(text, sizeof text, "90 %02X %02X\n", pitch, velocity);
        events.emplace(std::lround(on * 960), text);
        std::snprintf(text, sizeof text, "80 %02X 40\n", pitch);
        events.emplace(std::lround(off * 960) - 1, text);
    }
    std::string bytes;
    long last = 0;
    for (const auto& [tick, event] : events) {
        long delta = tick - last;
        std::string vlq;
        std::snprintf(text, sizeof text, "%02lX ", delta & 0x7F);
        vlq = text;
        for (delta >>= 7; delta > 0; delta >>= 7) {
            std::snprintf(text, sizeof text, "%02lX ", 0x80 | (delta & 0x7F));
            vlq = text + vlq;
        }
        bytes += vlq + event;
        last = tick;
    }
    return bytes + "00 FF 2F 00";
}

// A waltz in G major recorded without a click, slowing down from 0.55 to 0.7 seconds a beat, in a file
// whose events say 4/4 and C major (a recording program's defaults): the conversion writes it in 3/4
// with one sharp, at about the tempo played.
TEST(BeatTime, ARecordedWaltzIsWrittenInItsOwnMeterAndKey) {
    const std::vector<double> beats = playedBeats(52, 0.55, 0.7);
    std::vector<std::tuple<double, double, int, int>> notes;
    const int melody[] = {67, 66, 67, 71, 74, 72, 71, 69, 67, 66};
    for (int m = 0; m < 16; ++m) {
        const int bass = m % 2 == 0 ? 43 : 50; // G2, D3
        notes.emplace_back(timeOf(beats, 3 * m), timeOf(beats, 3 * m + 2.8), bass, 90);
        for (int b = 1; b < 3; ++b)
            for (int pitch : {59, 62, 66})
                notes.emplace_back(timeOf(beats, 3 * m + b) + 0.01, timeOf(beats, 3 * m + b + 0.5), pitch,
                                   55);
        for (int e = 0; e < 6; ++e)
            notes.emplace_back(timeOf(beats, 3 * m + 0.5 * e) + 0.005, timeOf(beats, 3 * m + 0.5 * e + 0.45),
                               melody[(m + e) % 10] + 12, e == 0 ? 80 : 60);
    }
    const char* const defaults = "00 FF 51 03 07 A1 20 ; 120 a minute\n"
                                 "00 FF 58 04 04 02 18 08 ; 4/4\n"
                                 "00 FF 59 02 00 00 ; C major\n"
                                 "00 FF 2F 00";
    std::string error;
    std::vector<std::string> remarks;
    const auto text =
        convertMidi(test::midiFile({defaults, playedEvents(notes)}), Settings{}, error, remarks);
    ASSERT_TRUE(text.has_value()) << error;
    EXPECT_NE(text->find("\\meter<\"3/4\""), std::string::npos) << *text;
    EXPECT_EQ(text->find("\\meter<\"4/4\""), std::string::npos) << *text;
    EXPECT_NE(text->find("\\key<1>"), std::string::npos) << *text;
    const auto tempo = text->find("\\tempo<\"[1/4] = ");
    ASSERT_NE(tempo, std::string::npos);
    const int bpm = std::stoi(text->substr(tempo + 16));
    EXPECT_GE(bpm, 85);
    EXPECT_LE(bpm, 110);
}

} // namespace
} // namespace plim
