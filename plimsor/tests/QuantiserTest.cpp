#include "Quantiser.h"

#include "PlayedNotes.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

using test::played;

// The grid onsets of the part's notes, in 24ths of a quarter note.
std::vector<Units> onsets(const PartNotes& part, const TimeGrid& grid) {
    std::vector<Units> result;
    for (const Note& note : part.notes)
        result.push_back(note.on * 24 / grid.unitsPerQuarter());
    return result;
}

// The quantiser for the timing spread of the part's own onsets, as in a file of 480 ticks to the quarter.
Quantiser quantiserFor(const PartNotes& part, const TimeGrid& grid) {
    return Quantiser(grid, Quantiser::findSpread({part}, 480));
}

// Sixteenths, a triplet, eighths, all a little early or late.
PartNotes unevenPlaying() {
    return played({{0.02, 0.2},
                   {0.27, 0.2},
                   {0.48, 0.2},
                   {0.77, 0.2},
                   {1.01, 0.3},
                   {1.34, 0.3},
                   {1.66, 0.3},
                   {1.97, 0.4},
                   {2.53, 0.4},
                   {2.96, 0.9}});
}

// Eighths and a turn in sixteenth triplets, all exactly one tick (of 480 to the quarter) late, as a
// notation program that delays every note by a tick exports them.
PartNotes exactTurn() {
    std::vector<std::pair<double, double>> notes;
    for (double on : {0.0, 0.5, 1.0, 1.0 + 1.0 / 6, 1.0 + 2.0 / 6, 1.5, 2.0})
        notes.emplace_back(on + 1.0 / 480, 1.0 / 6);
    return played(notes);
}

TEST(Quantiser, FindsEachBeatsDivisionInUnevenPlaying) {
    const Settings settings;
    const TimeGrid grid(settings);
    PartNotes part = unevenPlaying();
    quantiserFor(part, grid).quantiseOnsets(part);
    // 24 units to a quarter note.
    EXPECT_EQ(onsets(part, grid), (std::vector<Units>{0, 6, 12, 18, 24, 32, 40, 48, 60, 72}));
}

TEST(Quantiser, TellsExactOnsetsFromPlayedOnes) {
    const double exact = Quantiser::findSpread({exactTurn()}, 480);
    const double uneven = Quantiser::findSpread({unevenPlaying()}, 480);
    EXPECT_LT(exact, uneven);
    // With 96 ticks to the quarter note, played onsets land on few offsets as well: no telling.
    EXPECT_EQ(Quantiser::findSpread({exactTurn()}, 96), uneven);
}

TEST(Quantiser, WritesExactOnsetsOnTripletPointsAsTriplets) {
    const Settings settings;
    const TimeGrid grid(settings);
    PartNotes part = exactTurn();
    quantiserFor(part, grid).quantiseOnsets(part);
    // The turn was written in thirty-seconds (24, 27, 33) when read with a player's spread.
    EXPECT_EQ(onsets(part, grid), (std::vector<Units>{0, 12, 24, 28, 32, 36, 48}));
}

TEST(Quantiser, WithoutTripletsKeepsToThePlainGrid) {
    Settings settings;
    settings.triplets = false;
    settings.finestDivision = 4;
    const TimeGrid grid(settings);
    PartNotes part = played({{0.0, 0.3}, {0.34, 0.3}, {0.66, 0.3}});
    quantiserFor(part, grid).quantiseOnsets(part);
    EXPECT_EQ(onsets(part, grid), (std::vector<Units>{0, 6, 18})); // sixteenths
}

TEST(Quantiser, WritesAnUnevenTripletAsATripletInAPartThatPlaysThemOften) {
    const Settings settings;
    const TimeGrid grid(settings);
    // Four beats of eighth triplets and four of sixteenths, played a little unevenly, then a triplet
    // played as unevenly as it comes (nearer sixteenths than a triplet would be, were triplets rare).
    std::vector<std::pair<double, double>> notes;
    std::vector<Units> expected;
    for (int beat = 0; beat < 8; beat += 2) {
        for (double on : {0.01, 0.345, 0.66})
            notes.emplace_back(beat + on, 0.3);
        for (double on : {0.03, 0.27, 0.52, 0.77})
            notes.emplace_back(beat + 1 + on, 0.2);
        expected.insert(expected.end(), {24 * beat, 24 * beat + 8, 24 * beat + 16, 24 * beat + 24,
                                         24 * beat + 30, 24 * beat + 36, 24 * beat + 42});
    }
    for (double on : {0.0, 0.30, 0.70})
        notes.emplace_back(8 + on, 0.3);
    expected.insert(expected.end(), {192, 200, 208});
    PartNotes part = played(notes, 40);
    quantiserFor(part, grid).quantiseOnsets(part);
    EXPECT_EQ(onsets(part, grid), expected);
}

// Onsets at 0.2 and 0.6 of every beat lie between the sixteenths and the sixteenth triplets; a triplet
// division costs more than a plain one, so they are sixteenths (0, 1/4, 1/2), not triplets (0, 1/6, 2/3).
TEST(Quantiser, TakesAPlainDivisionWhereATripletFitsLittleBetter) {
    const Settings settings;
    const TimeGrid grid(settings);
    std::vector<std::pair<double, double>> notes;
    for (int beat = 0; beat < 4; ++beat)
        for (double on : {0.0, 0.2, 0.6})
            notes.emplace_back(beat + on, 0.2);
    PartNotes part = played(notes);
    quantiserFor(part, grid).quantiseOnsets(part);
    EXPECT_EQ(onsets(part, grid), (std::vector<Units>{0, 6, 12, 24, 30, 36, 48, 54, 60, 72, 78, 84}));
}

// A long note seldom starts between the sixteenths and the eighth triplets: held notes (0.6 quarter note
// long) played as uneven eighth triplets stay triplets rather than going to thirty-seconds, and a note
// played at 0.36 of the beat goes on the triplet eighth (1/3), not on the thirty-second (3/8) nearer to it.
TEST(Quantiser, PlacesHeldNotesOnTripletsAndSixteenthsRatherThanFinerPoints) {
    struct Case {
        const char* rhythm;
        std::vector<double> beat; // onsets within one beat, played in beats 0 and 2 (or 0 to 3)
        int beats;
        int step;
        std::vector<Units> expected;
    };
    const Case cases[] = {
        {"uneven triplets",
         {0.0, 1.0 / 3 + 0.02, 2.0 / 3 - 0.04, 1.0 - 0.04},
         2,
         2,
         {0, 8, 16, 24, 48, 56, 64, 72}},
        {"a note at 0.36", {0.0, 0.36}, 4, 1, {0, 8, 24, 32, 48, 56, 72, 80}},
    };
    const Settings settings;
    const TimeGrid grid(settings);
    for (const Case& c : cases) {
        std::vector<std::pair<double, double>> notes;
        for (int beat = 0; beat < c.beats * c.step; beat += c.step)
            for (double on : c.beat)
                notes.emplace_back(beat + on, 0.6);
        PartNotes part = played(notes);
        quantiserFor(part, grid).quantiseOnsets(part);
        EXPECT_EQ(onsets(part, grid), c.expected) << c.rhythm;
    }
}

TEST(Quantiser, KeepsNotesPlayedApartApartInAPartWithoutChords) {
    const Settings settings;
    const TimeGrid grid(settings);
    // A run of thirty-seconds played unevenly: two of them come closer than a chord's spread.
    PartNotes part =
        played({{0.0, 0.1}, {0.16, 0.1}, {0.21, 0.1}, {0.375, 0.1}, {0.5, 0.4}, {1.0, 0.9}, {2.0, 0.9}});
    quantiserFor(part, grid).quantiseOnsets(part);
    EXPECT_EQ(onsets(part, grid), (std::vector<Units>{0, 3, 6, 9, 12, 24, 48}));
    // Quarter notes and two short ones 0.06 quarter note apart: merging them into one onset would fit
    // the plain grid better, but a part that plays no chords seldom means one.
    PartNotes line = played({{0, 0.2}, {1, 0.2}, {2.14, 0.2}, {2.20, 0.2}, {3, 0.2}, {4, 0.2}, {5, 0.2}});
    quantiserFor(line, grid).quantiseOnsets(line);
    EXPECT_EQ(onsets(line, grid), (std::vector<Units>{0, 24, 51, 54, 72, 96, 120}));
}

TEST(Quantiser, FindsMusicPlayedLateThroughout) {
    // Eighths and sixteenths, all 0.1 quarter note late.
    std::vector<std::pair<double, double>> late;
    for (double on : {0.0, 0.5, 1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 3.5, 4.0, 4.25, 4.5})
        late.emplace_back(on + 0.1, 0.2);
    std::vector<PartNotes> parts{played(late)};
    EXPECT_NEAR(Quantiser::findOffset(parts), 0.1, 0.011);
    Quantiser::shift(parts, Quantiser::findOffset(parts));
    EXPECT_NEAR(parts[0].notes[1].onQuarters, 0.5, 0.011);
}

TEST(Quantiser, LeavesMusicOnTheBeatAlone) {
    std::vector<PartNotes> exact{played({{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1}, {3.25, 0.25}, {3.5, 0.5}})};
    EXPECT_EQ(Quantiser::findOffset(exact), 0.0);
    // Uneven playing, early and late by turns, is no offset either.
    std::vector<PartNotes> uneven{
        played({{0.03, 1}, {0.97, 0.5}, {1.52, 0.5}, {1.98, 1}, {3.02, 0.5}, {3.47, 0.5}})};
    EXPECT_EQ(Quantiser::findOffset(uneven), 0.0);
}

} // namespace
} // namespace plim
