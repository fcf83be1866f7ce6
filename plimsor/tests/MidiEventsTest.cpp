#include "MidiEvents.h"

#include "MidiBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace plim {
namespace {

using test::midiFile;
using test::readMidi;

// The tempo, time-signature and key-signature events of every track, in time order; at one time, the
// later track's after the earlier one's.
TEST(MidiEvents, CollectsTheMetaEventsOfEveryTrackInTimeOrder) {
    const MidiFile file = readMidi(midiFile({
        "00 FF 58 04 03 03 18 08 ; 3/8 at 0\n"
        "87 40 FF 51 03 07 A1 20 ; tempo 500000 at 960\n"
        "00 FF 59 02 FE 01 ; two flats, minor, at 960\n00 FF 2F 00",
        "00 FF 51 03 0F 42 40 ; tempo 1000000 at 0\n"
        "83 60 FF 51 03 03 D0 90 ; tempo 250000 at 480\n"
        "83 60 FF 51 03 05 16 15 ; tempo 333333 at 960, after the first track's\n"
        "00 FF 59 02 03 00 ; three sharps at 960\n00 FF 2F 00",
    }));
    Performance performance;
    collectMetaEvents(file, performance);
    std::vector<std::pair<std::int64_t, std::uint32_t>> tempos;
    for (const TempoEvent& t : performance.tempos)
        tempos.emplace_back(t.tick, t.microsPerQuarter);
    EXPECT_EQ(tempos, (std::vector<std::pair<std::int64_t, std::uint32_t>>{
                          {0, 1000000}, {480, 250000}, {960, 500000}, {960, 333333}}));
    ASSERT_EQ(performance.timeSignatures.size(), 1u);
    EXPECT_EQ(performance.timeSignatures[0].numerator, 3);
    EXPECT_EQ(performance.timeSignatures[0].denominator, 8);
    std::vector<std::pair<std::int64_t, int>> keys;
    for (const KeySignatureEvent& k : performance.keySignatures)
        keys.emplace_back(k.tick, k.fifths);
    EXPECT_EQ(keys, (std::vector<std::pair<std::int64_t, int>>{{960, -2}, {960, 3}}));
    EXPECT_DOUBLE_EQ(quarterBpm(500000), 120.0);
}

// Where a sustain pedal (controller 64) goes down (64 or more) or up, on every channel of every track, in
// time order: a value that keeps the pedal where it is and other controllers are no change.
TEST(MidiEvents, CollectsWhereTheSustainPedalGoesDownOrUp) {
    const MidiFile file = readMidi(midiFile({
        "00 B0 40 7F ; down at 0\n"
        "83 60 B0 40 50 ; still down at 480\n"
        "83 60 B0 40 00 ; up at 960\n"
        "00 B0 07 64 ; the volume at 960\n00 FF 2F 00",
        "81 70 B1 40 40 ; down at 240 on the second channel\n"
        "00 B1 43 7F ; the soft pedal at 240\n"
        "87 40 B1 40 3F ; up at 1200\n00 FF 2F 00",
    }));
    Performance performance;
    collectPedalChanges(file, performance);
    EXPECT_EQ(performance.pedalChanges, (std::vector<std::int64_t>{0, 240, 960, 1200}));
}

// A track's first name event, printable ASCII only, without double quotes or backslashes and without
// the blanks around it.
TEST(MidiEvents, NamesATrackByItsFirstNameEventInPrintableText) {
    struct Case {
        const char* events;
        const char* name;
    };
    const Case cases[] = {
        {"00 FF 03 05 46 6C 75 74 65 ; \"Flute\"", "Flute"},
        {"00 FF 03 07 20 22 4F 62 5C 65 20 ; ' \"Ob\\e '", "Obe"},
        {"00 FF 03 04 43 09 E9 44 ; C, a tab, a byte beyond ASCII, D", "CD"},
        {"00 FF 03 02 20 20 ; blanks only", ""},
        {"00 FF 03 01 41 ; \"A\"\n00 FF 03 01 42 ; a second name event", "A"},
        {"00 FF 01 01 41 ; a text event is no name", ""},
    };
    for (const Case& c : cases) {
        const MidiFile file = readMidi(midiFile({std::string(c.events) + "\n00 FF 2F 00"}));
        ASSERT_EQ(file.tracks.size(), 1u);
        EXPECT_EQ(trackName(file.tracks[0]), c.name) << c.events;
    }
}

} // namespace
} // namespace plim
