#include "BeatTime.h"

#include "MidiBytes.h"
#include "MidiConversion.h"
#include "PlayedNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace plim {
namespace {

using test::playedBeats;
using test::playedPiece;
using test::timeOf;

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

TEST(BeatTime, NotesOfAPerformanceAreTimedInItsBeats) {
    // Played slowing down from 0.5 to 0.75 seconds a beat; the file's clock runs at 120 a minute.
    const std::vector<double> beats = playedBeats(66, 0.5, 0.75);
    std::vector<PartNotes> parts{playedPiece(beats, 0.01)};
    Performance performance;
    performance.ticksPerQuarter = 480;
    // The sustain pedal changes where the twentieth note starts: it is timed in the beats as that note.
    performance.pedalChanges = {std::llround(parts[0].notes[20].onQuarters * 480)};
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
    ASSERT_EQ(timeline->pedalChanges.size(), 1u);
    EXPECT_NEAR(timeline->pedalChanges[0], parts[0].notes[20].onQuarters, 0.01);
}

// Notes played at the given places of a steady beat of 0.6 seconds (in beats, with a fraction), in file
// quarter notes at 120 a minute; each place's notes are struck the given seconds apart, rising, and
// those on a beat are a bass note held for the beat.
PartNotes playedAt(const std::vector<double>& places, int notesEach, double spread) {
    const std::vector<double> beats = playedBeats(70, 0.6, 0.6);
    PartNotes part;
    for (double place : places) {
        const bool onBeat = place == std::floor(place);
        for (int n = 0; n < notesEach; ++n)
            part.notes.push_back(test::playedNote(2 * (timeOf(beats, place) + n * spread), onBeat ? 1.1 : 0.3,
                                                  (onBeat ? 43 : 67) + 4 * n));
    }
    return part;
}

// Every beat with the places of its notes within it, for 64 beats.
std::vector<double> everyBeat(const std::vector<double>& within, int beatsApart = 1) {
    std::vector<double> places;
    for (int beat = 0; beat < 64; beat += beatsApart)
        for (double w : within)
            places.push_back(beat + w);
    return places;
}

// Beats divide in three (a dotted quarter note each) where the notes between them lie on their thirds
// more than on their halves and quarters.
TEST(BeatTime, BeatsAreDottedQuartersWhereTheyDivideInThree) {
    struct Case {
        const char* name;
        std::vector<double> places;
        double quartersPerBeat;
    };
    std::vector<double> mostlyEighths = everyBeat({0, 0.5});
    for (double place : everyBeat({1.0 / 3, 2.0 / 3}, 4))
        mostlyEighths.push_back(place);
    std::vector<double> mostlyThirds = everyBeat({0, 1.0 / 3, 2.0 / 3});
    for (double place : everyBeat({0.5}, 4))
        mostlyThirds.push_back(place);
    const Case cases[] = {
        {"thirds", everyBeat({0, 1.0 / 3, 2.0 / 3}), 1.5},
        {"thirds with an eighth note every fourth beat", mostlyThirds, 1.5},
        {"halves", everyBeat({0, 0.5}), 1.0},
        {"quarters", everyBeat({0, 0.25, 0.5, 0.75}), 1.0},
        {"halves with a triplet every fourth beat", mostlyEighths, 1.0},
    };
    for (const Case& c : cases) {
        std::vector<PartNotes> parts{playedAt(c.places, 1, 0)};
        std::sort(parts[0].notes.begin(), parts[0].notes.end(),
                  [](const Note& a, const Note& b) { return a.onQuarters < b.onQuarters; });
        const std::optional<BeatTimeline> timeline = timeByBeats(parts, Performance{});
        ASSERT_TRUE(timeline.has_value()) << c.name;
        EXPECT_EQ(timeline->quartersPerBeat, c.quartersPerBeat) << c.name;
    }
}

// The notes of a chord struck up to 35 ms apart start together; notes 50 ms apart do not.
TEST(BeatTime, NotesOfAChordStruckALittleApartStartTogether) {
    struct Case {
        double spread;
        bool together;
    };
    for (const Case c : {Case{0.015, true}, Case{0.05, false}}) {
        std::vector<PartNotes> parts{playedAt(everyBeat({0}), 3, c.spread)};
        ASSERT_TRUE(timeByBeats(parts, Performance{}).has_value()) << c.spread;
        const std::vector<Note>& notes = parts[0].notes;
        for (std::size_t i = 0; i + 2 < notes.size(); i += 3)
            EXPECT_EQ(notes[i].onQuarters == notes[i + 2].onQuarters, c.together)
                << c.spread << " chord " << i / 3;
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
