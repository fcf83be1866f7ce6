#include "MeterEstimator.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

constexpr Units perQuarter = 24;
constexpr Units eighth = perQuarter / 2;
constexpr Units sixteenth = perQuarter / 4;

// A note that starts `eighths` eighth notes into the piece and lasts `quarters` quarter notes.
struct Played {
    int eighths;
    double quarters;
    int pitch;
};

// `bar` (positions within a pattern of `barEighths` eighth notes) played `repeats` times from eighth
// `from`, after the notes of `lead`.
std::vector<Played> repeated(const std::vector<Played>& bar, int barEighths, int repeats, int from = 0,
                             std::vector<Played> lead = {}) {
    for (int r = 0; r < repeats; ++r)
        for (const Played& played : bar)
            lead.push_back({from + r * barEighths + played.eighths, played.quarters, played.pitch});
    return lead;
}

PartNotes part(const std::vector<Played>& played, bool drums = false) {
    PartNotes result;
    result.info.drums = drums;
    for (const Played& p : played) {
        Note note;
        note.pitch = p.pitch;
        note.on = p.eighths * eighth;
        note.onQuarters = p.eighths / 2.0;
        note.leadInQuarters = note.onQuarters;
        note.lengthQuarters = p.quarters;
        result.notes.push_back(note);
    }
    return result;
}

// The notes of `notes` played `units` grid units later.
PartNotes later(PartNotes notes, Units units) {
    for (Note& note : notes.notes) {
        note.on += units;
        note.onQuarters += static_cast<double>(units) / perQuarter;
        note.leadInQuarters = note.onQuarters;
    }
    return notes;
}

struct Expected {
    Meter meter;
    Units upbeat; // in grid units
};

Expected estimated(const std::vector<PartNotes>& parts, double quarterBpm = 120) {
    const MeterMap map = estimateMeter(parts, Articulation{}, quarterBpm, perQuarter);
    const Measure first = map.measuresUntil(perQuarter).front();
    const Units full = map.measureLength(first.meter);
    return {first.meter, first.length == full ? 0 : first.length};
}

void expectMeter(const std::vector<PartNotes>& parts, Expected expected, double quarterBpm = 120) {
    const Expected got = estimated(parts, quarterBpm);
    EXPECT_EQ(got.meter.numerator, expected.meter.numerator);
    EXPECT_EQ(got.meter.denominator, expected.meter.denominator);
    EXPECT_EQ(got.upbeat, expected.upbeat);
}

TEST(MeterEstimator, FindsAWaltzFromItsBass) {
    // Bass on the first beat, chords on the second and third.
    const PartNotes bass = part(repeated({{0, 2.9, 43}}, 6, 16));
    const PartNotes chords = part(repeated({{2, 0.9, 60}, {2, 0.9, 64}, {4, 0.9, 60}, {4, 0.9, 64}}, 6, 16));
    expectMeter({bass, chords}, {{3, 4}, 0});
}

TEST(MeterEstimator, FindsCompoundTimeFromDottedQuarterGroups) {
    // Dotted quarter, eighth, quarter: long notes at the start of each half of a 6/8 measure.
    const PartNotes tune = part(repeated({{0, 1.5, 67}, {3, 1.0, 65}, {5, 0.5, 64}}, 6, 16));
    expectMeter({tune}, {{6, 8}, 0});
}

TEST(MeterEstimator, TellsThreeHalvesFromSixQuarters) {
    // Six quarter notes to the measure, the bass on the first beat: half notes above it make three beats,
    // dotted half notes two.
    const PartNotes bass = part(repeated({{0, 5.9, 36}}, 12, 12));
    const PartNotes halves = part(repeated({{0, 2, 72}, {4, 2, 71}, {8, 2, 69}}, 12, 12));
    expectMeter({bass, halves}, {{3, 2}, 0});
    const PartNotes dottedHalves = part(repeated({{0, 3, 72}, {6, 3, 71}}, 12, 12));
    expectMeter({bass, dottedHalves}, {{6, 4}, 0});
}

// Where what happens on each sixteenth (notes, bass notes, long notes, chords, changes of harmony, held
// notes) marks the levels of another measure better than the accents' choice does.
TEST(MeterEstimator, ChoosesTheMeasureWhoseLevelsTheMusicMarks) {
    struct Case {
        const char* name;
        std::vector<PartNotes> parts;
        Expected expected;
    };
    const Case cases[] = {
        // A two-quarter pattern of bass and chords repeated throughout: nothing tells the halves of a
        // measure of 4/4 apart.
        {"halves alike",
         {part(repeated({{0, 0.9, 43}, {2, 0.9, 50}}, 4, 32)),
          part(repeated({{1, 0.4, 62}, {1, 0.4, 67}, {3, 0.4, 62}, {3, 0.4, 67}}, 4, 32))},
         {{2, 4}, 0}},
        // Even eighths over a short bass on the first beat and chords on the second and third, the harmony
        // changing every three quarter notes.
        {"waltz under running eighths",
         {part(repeated({{0, 0.5, 72}, {1, 0.5, 74}, {2, 0.5, 76}, {3, 0.5, 77}, {4, 0.5, 79}, {5, 0.5, 77}},
                        6, 16)),
          part(repeated({{0, 0.4, 36}}, 6, 16)),
          part(repeated({{2, 0.9, 55}, {2, 0.9, 60}, {2, 0.9, 64}, {4, 0.9, 55}, {4, 0.9, 60}, {4, 0.9, 64}},
                        6, 16))},
         {{3, 4}, 0}},
        // A waltz whose bass is low and long in every other measure: the accents fall in pairs of
        // measures, but the two measures of a pair are marked alike.
        {"waltz in pairs of measures",
         {part(repeated({{0, 2.9, 36}, {6, 1.6, 57}}, 12, 12)),
          part(repeated({{2, 0.4, 64}, {4, 0.4, 67}, {8, 0.4, 64}, {10, 0.4, 67}}, 12, 12))},
         {{3, 4}, 0}},
        // Three quarter notes to the measure, the bass on the second and third: the note between them is
        // a little longer, which sets the accents on the second dotted quarter of 6/8.
        {"three quarters with a note between the beats",
         {part(repeated({{0, 0.9, 36}, {2, 0.4, 40}, {3, 0.5, 50}, {4, 0.4, 40}}, 6, 16)),
          part(repeated({{0, 0.9, 60}, {0, 0.9, 64}, {0, 0.9, 67}}, 6, 16))},
         {{3, 4}, 0}},
        // Three dotted quarter groups to the measure, the bass held through it.
        {"nine eighths",
         {part(repeated({{0, 1.0, 67}, {2, 0.5, 65}, {3, 1.0, 64}, {5, 0.5, 65}, {6, 1.0, 67}, {8, 0.5, 69}},
                        9, 12)),
          part(repeated({{0, 4.4, 36}}, 9, 12))},
         {{9, 8}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectMeter(c.parts, c.expected);
    }
}

// Music with notes on few sixteenths keeps the accents' measure.
TEST(MeterEstimator, KeepsTheAccentsMeasureWhereTheLevelsHaveLittleToGoOn) {
    const std::vector<Played> halves = {{0, 0.9, 43}, {1, 0.4, 62}, {1, 0.4, 67},
                                        {2, 0.9, 50}, {3, 0.4, 62}, {3, 0.4, 67}};
    // A two-quarter pattern played 32 times is written 2/4, its measures' halves alike; played six times
    // (24 onsets), as the accents have it.
    expectMeter({part(repeated(halves, 4, 32))}, {{2, 4}, 0});
    expectMeter({part(repeated(halves, 4, 6))}, {{4, 4}, 0});
}

// A measure that the music ends a beat early is written in the meter of its own length.
TEST(MeterEstimator, WritesAMeasureCutShortInItsOwnMeter) {
    const std::vector<Played> waltz = {{0, 2.9, 36}, {2, 0.9, 60}, {2, 0.9, 64}, {4, 0.9, 60}, {4, 0.9, 64}};
    const std::vector<Played> twoBeats = {{0, 1.9, 36}, {2, 0.9, 60}, {2, 0.9, 64}};
    const PartNotes music =
        part(repeated(waltz, 6, 16, 100, repeated(twoBeats, 4, 1, 96, repeated(waltz, 6, 16))));
    const MeterMap map = estimateMeter({music}, Articulation{}, 120, perQuarter);
    const std::vector<std::pair<Units, Meter>> expected = {
        {0, {3, 4}}, {96 * eighth, {2, 4}}, {100 * eighth, {3, 4}}};
    ASSERT_EQ(map.changes().size(), expected.size());
    for (std::size_t c = 0; c < expected.size(); ++c) {
        EXPECT_EQ(map.changes()[c].position, expected[c].first) << "change " << c;
        EXPECT_EQ(map.changes()[c].meter, expected[c].second) << "change " << c;
    }
}

TEST(MeterEstimator, FindsAnUpbeatOfOneQuarter) {
    // A quarter-note pickup, then half, quarter, quarter measures with the bass on the downbeat.
    const PartNotes tune = part(repeated({{0, 2, 72}, {4, 1, 71}, {6, 1, 69}}, 8, 12, 2, {{0, 1, 67}}));
    const PartNotes bass = part(repeated({{0, 1.9, 48}, {4, 1.9, 43}}, 8, 12, 2, {{0, 0.9, 43}}));
    expectMeter({tune, bass}, {{4, 4}, 2 * eighth});
}

TEST(MeterEstimator, PrefersAShortUpbeatWhenTheAccentsBarelyDiffer) {
    // A 6/8 tune after a one-eighth pickup whose second dotted-quarter group is a little stronger than
    // its first: the measure still starts after the pickup rather than a group later.
    const PartNotes tune =
        part(repeated({{0, 1.0, 69}, {2, 0.5, 64}, {3, 1.1, 69}, {5, 0.5, 71}}, 6, 16, 1, {{0, 0.5, 64}}));
    expectMeter({tune}, {{6, 8}, eighth});
}

TEST(MeterEstimator, StartsNoMeasureWhereTheSnareDrumPlays) {
    // Bass drum and snare together on the second and fourth beats over even chords: the backbeat.
    const PartNotes chords = part(repeated({{0, 0.9, 60}, {2, 0.9, 60}, {4, 0.9, 60}, {6, 0.9, 60}}, 8, 16));
    const PartNotes drums =
        part(repeated({{2, 0.1, 36}, {2, 0.1, 38}, {6, 0.1, 36}, {6, 0.1, 38}}, 8, 16), true);
    expectMeter({chords, drums}, {{4, 4}, 0});
}

TEST(MeterEstimator, PlacesTheMeasureByTheBackbeatUnderSyncopatedChords) {
    // Chords pushed to the last eighth of each half of the measure, with the bass drum, over a rock beat:
    // snare on the second and fourth beats. The pushes carry the strongest accents, but the measure starts
    // where the snare makes the second and fourth beats.
    const PartNotes chords = part(repeated({{3, 1.4, 60}, {3, 1.4, 64}, {7, 1.4, 60}, {7, 1.4, 64}}, 8, 16));
    const PartNotes bass = part(repeated({{0, 1.4, 40}, {3, 0.4, 40}, {7, 0.4, 40}}, 8, 16));
    const PartNotes drums =
        part(repeated({{0, 0.1, 36}, {3, 0.1, 36}, {7, 0.1, 36}, {2, 0.1, 38}, {6, 0.1, 38}}, 8, 16), true);
    expectMeter({chords, bass, drums}, {{4, 4}, 0});
}

TEST(MeterEstimator, PlacesTheMeasureByAHalfTimeBackbeat) {
    // Bass drum on the first beat and snare on the third only (half time), under a tune whose longest notes
    // fall on the second beat: the snare on the middle of the measure still places it.
    const PartNotes drums = part(repeated({{0, 0.1, 36}, {4, 0.1, 38}}, 8, 16), true);
    const PartNotes tune = part(repeated({{0, 0.9, 60}, {2, 1.4, 62}, {5, 0.4, 64}, {6, 0.9, 67}}, 8, 16));
    expectMeter({drums, tune}, {{4, 4}, 0});
}

TEST(MeterEstimator, PlacesTheMeasureSoThatTheLastNoteReachesItsEnd) {
    // A 6/8 tune whose second dotted-quarter group starts with its longest note, a little stronger than
    // the first group: on the accents alone the measure starts there, half a measure in.
    const std::vector<Played> bar = {{0, 1.0, 67},  {1, 0.25, 65}, {2, 0.25, 64},
                                     {3, 1.75, 69}, {4, 0.25, 71}, {5, 0.25, 72}};
    EXPECT_EQ(estimated({part(repeated(bar, 6, 16))}).upbeat, 3 * eighth);
    // The same tune ending on a quarter note of the second group: measures starting at 0 let it sound into
    // the last measure's second half; measures half a measure later would stop two eighths into one.
    const std::vector<Played> last = {{0, 1.0, 67}, {1, 0.25, 65}, {2, 0.25, 64}, {3, 1.0, 69}};
    expectMeter({part(repeated(last, 6, 1, 96, repeated(bar, 6, 16)))}, {{6, 8}, 0});
}

TEST(MeterEstimator, WritesFourQuartersAsTwoHalvesAtFastTempi) {
    const PartNotes tune = part(repeated({{0, 2, 72}, {4, 1, 71}, {6, 1, 69}}, 8, 12));
    expectMeter({tune}, {{4, 4}, 0}, 120);
    expectMeter({tune}, {{2, 2}, 0}, 180);
}

TEST(MeterEstimator, CountsTheEighthsFromWhereTheMusicLies) {
    // A tune with its bass after an upbeat of a sixteenth: every note but the first lies a sixteenth off
    // the grid's eighths.
    const PartNotes tune = part(repeated({{0, 2, 72}, {4, 1, 71}, {6, 1, 69}}, 8, 12));
    const PartNotes bass = part(repeated({{0, 1.9, 48}, {4, 1.9, 43}}, 8, 12));
    const PartNotes pickup = part({{0, 0.25, 67}});
    expectMeter({pickup, later(tune, sixteenth), later(bass, sixteenth)}, {{4, 4}, sixteenth});
    // Even quarter notes played a triplet eighth late throughout.
    const PartNotes quarters = part(repeated({{0, 0.3, 60}}, 2, 8));
    expectMeter({later(quarters, perQuarter / 3)}, {{4, 4}, perQuarter / 3});
}

TEST(MeterEstimator, KeepsTheGridsEighthsUnderARunOfSixteenths) {
    // A run of sixteenths over a bass on the downbeats, with a few more notes between the eighths than on
    // them: the music still lies on the grid's eighths.
    const PartNotes run = part(repeated({{0, 0.25, 72}}, 1, 64));
    const PartNotes bass = part(repeated({{0, 1.9, 43}}, 8, 8));
    const PartNotes fills = part(repeated({{1, 0.25, 76}, {3, 0.25, 76}}, 8, 8));
    expectMeter({run, later(run, sixteenth), bass, later(fills, sixteenth)}, {{4, 4}, 0});
}

TEST(MeterEstimator, FallsBackToFourFourWithoutNotes) {
    expectMeter({}, {{4, 4}, 0});
}

} // namespace
} // namespace plim
