#include "BeatTracker.h"

#include "PlayedNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace plim {
namespace {

using test::playedBeats;
using test::playedPiece;

// How many of `found` lie within `tolerance` seconds of one of `expected`.
std::size_t hits(const std::vector<double>& found, const std::vector<double>& expected, double tolerance) {
    std::size_t count = 0;
    for (double t : expected)
        count +=
            std::any_of(found.begin(), found.end(), [&](double f) { return std::fabs(f - t) <= tolerance; });
    return count;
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

// Fast music, four notes to the beat: its beats, not pairs of them (which the usual period alone, twice
// as long as these, would choose); a slow tune of one note to the beat keeps its own.
TEST(BeatTracker, ExpectsABeatOfAFewNotes) {
    struct Case {
        const char* name;
        double period; // seconds
        int notesPerBeat;
    };
    for (const Case& c :
         {Case{"sixteenths at 200 beats a minute", 0.3, 4}, Case{"quarter notes at 75", 0.8, 1}}) {
        std::vector<Onset> onsets;
        std::vector<double> beats;
        for (int k = 0; k < 64; ++k) {
            beats.push_back(0.5 + c.period * k);
            for (int n = 0; n < c.notesPerBeat; ++n)
                onsets.push_back({beats.back() + c.period * n / c.notesPerBeat, n == 0 ? 3.0 : 1.0});
        }
        const std::vector<double> found = trackBeats(onsets, beats.back() + c.period);
        EXPECT_GE(hits(found, beats, 0.03), 60u) << c.name;
        EXPECT_LE(found.size(), 68u) << c.name;
    }
}

// The beats cover the music from its first onset, a soft note before the first strong beat included.
TEST(BeatTracker, BeatsReachBackToTheFirstNote) {
    std::vector<Onset> onsets{{0.25, 0.2}};
    for (int beat = 0; beat < 40; ++beat)
        onsets.push_back({1.0 + 0.6 * beat, 3.0});
    const std::vector<double> beats = trackBeats(onsets, onsets.back().seconds + 0.6);
    ASSERT_FALSE(beats.empty());
    EXPECT_LE(beats.front(), 0.25);
    EXPECT_EQ(hits(beats, {1.0, 1.6, 2.2, 24.4}, 0.02), 4u);
}

} // namespace
} // namespace plim
