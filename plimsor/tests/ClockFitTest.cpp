#include "ClockFit.h"

#include "PlayedNotes.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

using test::playedBeats;
using test::playedPiece;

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

} // namespace
} // namespace plim
