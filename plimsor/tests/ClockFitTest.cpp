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

// Notes on the file's grid keep to its clock whether they divide the beat in two or in three, and a
// drum part played freely beside them (a recorded loop, say) does not take them off it: the drums'
// onsets are not asked.
TEST(ClockFit, PitchedNotesOnTheGridKeepToTheClockInTripletsAndBesideFreeDrums) {
    std::vector<std::pair<double, double>> triplets;
    for (int k = 0; k < 120; ++k)
        triplets.emplace_back(k / 3.0, 0.3);
    EXPECT_TRUE(followsFileClock({test::played(triplets)})) << "triplets";

    std::vector<std::pair<double, double>> loop;
    for (int k = 0; k < 1400; ++k)
        loop.emplace_back(0.1 * k * 1.0317, 0.05); // its own tempo, off the grid
    PartNotes drums = test::played(loop, 35);
    drums.info.drums = true;
    EXPECT_TRUE(followsFileClock({playedPiece(playedBeats(66, 0.5, 0.5), 0.0), drums})) << "beside drums";
}

} // namespace
} // namespace plim
