#include "MetricLevels.h"

#include <gtest/gtest.h>

namespace plim {
namespace levels_tests {
namespace {

constexpr Units perQuarter = 24;
constexpr Units sixteenth = perQuarter / 4;

// A note that starts `sixteenths` sixteenth notes into a pattern and lasts `quarters` quarter notes.
struct Played {
    int sixteenths;
    double quarters;
    int pitch;
};

// `pattern` played `times` times, a new time every `period` sixteenths.
PartNotes repeated(const std::vector<Played>& pattern, int period, int times) {
    PartNotes part;
    for (int t = 0; t < times; ++t)
        for (const Played& played : pattern) {
            Note note;
            note.pitch = played.pitch;
            note.on = (t * period + played.sixteenths) * sixteenth;
            note.onQuarters = static_cast<double>(note.on) / perQuarter;
            note.lengthQuarters = played.quarters;
            part.notes.push_back(note);
        }
    return part;
}

// The levels weigh music with notes starting on 32 sixteenths or more, at least one in 16 of them.
TEST(MetricLevels, WeighOnlyMusicWithEnoughOnsets) {
    struct Case {
        const char* what;
        PartNotes part;
        bool usable;
    };
    const Case cases[] = {
        {"32 quarter notes", repeated({{0, 1, 60}}, 4, 32), true},
        {"31 quarter notes", repeated({{0, 1, 60}}, 4, 31), false},
        {"32 chords of three notes", repeated({{0, 1, 60}, {0, 1, 64}, {0, 1, 67}}, 4, 32), true},
        {"a note every four quarter notes", repeated({{0, 1, 60}}, 16, 40), true},
        {"a note every five quarter notes", repeated({{0, 1, 60}}, 20, 40), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetricLevels({c.part}, perQuarter).usable(), c.usable) << c.what;
    // A grid without sixteenths.
    EXPECT_FALSE(MetricLevels({repeated({{0, 1, 60}}, 4, 64)}, 6).usable());
}

// Ordered by level, the likelihood tells where the measure starts: a bass on the first beat and chords on
// the second and third are likeliest as 3/4 from the bass on.
TEST(MetricLevels, PlaceTheMeasureWhereItsLevelsAreMarked) {
    const PartNotes bass = repeated({{0, 2.9, 36}}, 12, 16);
    const PartNotes chords = repeated(
        {{4, 0.9, 60}, {4, 0.9, 64}, {4, 0.9, 67}, {8, 0.9, 60}, {8, 0.9, 64}, {8, 0.9, 67}}, 12, 16);
    const MetricLevels levels({bass, chords}, perQuarter);
    const double onTheBass = levels.logLikelihood({3, 4}, 0, true);
    for (int phase : {4, 8})
        EXPECT_GT(onTheBass, levels.logLikelihood({3, 4}, phase, true)) << "phase " << phase;
    EXPECT_GT(onTheBass, levels.logLikelihood({2, 4}, 0, true));
    EXPECT_GT(onTheBass, levels.logLikelihood({6, 8}, 0, true));
    // Unordered, the chances of each level are whatever the music has: no worse at any phase than
    // ordered.
    for (int phase = 0; phase < 12; ++phase)
        EXPECT_GE(levels.logLikelihood({3, 4}, phase, false), levels.logLikelihood({3, 4}, phase, true));
}

// A waltz of 16 measures, a measure of two beats, and 16 more: the measures follow the short one.
TEST(MetricLevels, FollowAMeasureThatEndsABeatEarly) {
    const std::vector<Played> waltz = {{0, 2.9, 36}, {4, 0.9, 60}, {4, 0.9, 64}, {8, 0.9, 60}, {8, 0.9, 64}};
    PartNotes part = repeated(waltz, 12, 16);
    const PartNotes shortMeasure = repeated({{0, 1.9, 36}, {4, 0.9, 60}, {4, 0.9, 64}}, 8, 1);
    const PartNotes after = repeated(waltz, 12, 16);
    for (const PartNotes* more : {&shortMeasure, &after})
        for (Note note : more->notes) {
            note.on += (more == &shortMeasure ? 192 : 200) * sixteenth;
            part.notes.push_back(note);
        }
    std::vector<std::int64_t> expected;
    for (int m = 0; m < 16; ++m)
        expected.push_back(12 * m);
    for (int m = 0; m < 17; ++m)
        expected.push_back(192 + (m == 0 ? 0 : 8 + 12 * (m - 1)));
    EXPECT_EQ(MetricLevels({part}, perQuarter).measureStarts({3, 4}, 0, 25), expected);
    // Where a shift costs more than the short measure saves, the measures keep their length.
    const std::vector<std::int64_t> kept = MetricLevels({part}, perQuarter).measureStarts({3, 4}, 0, 1e6);
    for (std::size_t m = 0; m < kept.size(); ++m)
        EXPECT_EQ(kept[m], static_cast<std::int64_t>(12 * m));
}

} // namespace
} // namespace levels_tests
} // namespace plim
