#include "KeyEstimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace plim {
namespace {

constexpr Units perQuarter = 24;
const MeterMap commonTime(perQuarter, {{0, {4, 4}}}, 0);

// A part of quarter notes at the given pitches, one after another (on the grid and as played), each held
// for `held` quarter notes.
PartNotes lineOf(const std::vector<int>& pitches, bool drums = false, double held = 1) {
    PartNotes part;
    part.info.drums = drums;
    for (std::size_t k = 0; k < pitches.size(); ++k) {
        Note note;
        note.pitch = pitches[k];
        note.onQuarters = static_cast<double>(k);
        note.on = static_cast<Units>(k) * perQuarter;
        note.lengthQuarters = held;
        part.notes.push_back(note);
    }
    return part;
}

std::vector<int> times(const std::vector<int>& pitches, int count) {
    std::vector<int> result;
    for (int i = 0; i < count; ++i)
        result.insert(result.end(), pitches.begin(), pitches.end());
    return result;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

KeyMap keysOf(const std::vector<PartNotes>& parts) {
    Units end = 0;
    for (const PartNotes& part : parts)
        if (!part.notes.empty())
            end = std::max(end, part.notes.back().on + perQuarter);
    return followKeys(parts, commonTime.measuresUntil(end));
}

// Four measures of quarter notes in a key: its scale and its tonic chord.
std::vector<int> inKey(int tonic, bool minor) {
    const int third = minor ? 3 : 4;
    const std::vector<int> steps =
        minor ? std::vector<int>{0, 2, 3, 5, 7, 8, 11, 12} : std::vector<int>{0, 2, 4, 5, 7, 9, 11, 12};
    std::vector<int> line;
    for (int step : steps)
        line.push_back(tonic + step);
    return line + std::vector<int>{tonic + 7, tonic + third, tonic,     tonic + third,
                                   tonic + 7, tonic + 12,    tonic + 7, tonic};
}
const std::vector<int> cMajor = inKey(60, false);
const std::vector<int> dMajor = inKey(62, false);
const std::vector<int> eFlatMajor = inKey(63, false);
const std::vector<int> fSharpMajor = inKey(66, false);
const std::vector<int> eFlatMinor = inKey(63, true);

// The signature of the major or minor key whose profile fits the pitch classes, weighted by length,
// best; drum parts say nothing about the key. F-sharp major is written with six sharps, E-flat minor with
// six flats.
TEST(KeyEstimator, FindsTheKeyOfATonalLine) {
    struct Case {
        const char* what;
        std::vector<PartNotes> parts;
        int fifths;
    };
    const Case cases[] = {
        {"D major", {lineOf(times(dMajor, 4), false, 4)}, 2},
        {"E-flat major", {lineOf(times(eFlatMajor, 4), false, 4)}, -3},
        {"A minor: no signature", {lineOf(times(inKey(57, true), 4), false, 4)}, 0},
        {"F-sharp major: six sharps", {lineOf(times(fSharpMajor, 4), false, 4)}, 6},
        {"E-flat minor: six flats", {lineOf(times(eFlatMinor, 4), false, 4)}, -6},
        {"D major beside drums",
         {lineOf(times(dMajor, 4), false, 4), lineOf(times(fSharpMajor, 8), true, 8)},
         2},
    };
    for (const Case& c : cases) {
        const KeyMap keys = keysOf(c.parts);
        ASSERT_EQ(keys.size(), 1u) << c.what;
        EXPECT_EQ(keys.front().fifths, c.fifths) << c.what;
    }
    EXPECT_EQ(followKeys({}, commonTime.measuresUntil(4 * perQuarter)), (KeyMap{KeyChange{0, 0}}));
}

// The keys follow a section in another key from its first measure; six accidentals after a key with
// flats are flats, unless the parallel key was written with sharps (and the other way round); a melody
// alone that wanders into a distant key for four measures keeps its key.
TEST(KeyEstimator, FollowsTheKeysTheMusicMovesThrough) {
    const KeyMap section = keysOf({lineOf(times(cMajor, 8) + times(eFlatMajor, 8), false, 4)});
    ASSERT_EQ(section.size(), 2u);
    EXPECT_EQ(section[0], (KeyChange{0, 0}));
    EXPECT_EQ(section[1].fifths, -3);
    EXPECT_NEAR(static_cast<double>(section[1].position), 32 * 4 * perQuarter, 2 * 4 * perQuarter);

    const KeyMap flats = keysOf({lineOf(times(eFlatMajor, 8) + times(fSharpMajor, 8), false, 4)});
    ASSERT_EQ(flats.size(), 2u);
    EXPECT_EQ(flats[1].fifths, -6);

    // E-flat minor after a section in D major keeps the flats of the E-flat major the piece began in, and
    // F-sharp major the sharps of F-sharp minor.
    const KeyMap parallel =
        keysOf({lineOf(times(eFlatMajor, 8) + times(dMajor, 8) + times(eFlatMinor, 8), false, 4)});
    ASSERT_EQ(parallel.size(), 3u);
    EXPECT_EQ(parallel[2].fifths, -6);
    const KeyMap sharps =
        keysOf({lineOf(times(inKey(66, true), 8) + times(eFlatMajor, 8) + times(fSharpMajor, 8), false, 4)});
    ASSERT_EQ(sharps.size(), 3u);
    EXPECT_EQ(sharps[2].fifths, 6);

    const KeyMap wandering = keysOf({lineOf(times(cMajor, 8) + fSharpMajor + times(cMajor, 8))});
    EXPECT_EQ(wandering, (KeyMap{KeyChange{0, 0}}));
}

// Key events of two tracks at one time disagree (a transposing instrument's written key beside the
// sounding key): the key whose scale holds most of the sounding notes wins, whichever track comes first.
TEST(KeyEstimator, TakesTheSoundingKeyWhereKeyEventsDisagree) {
    for (const std::vector<KeySignatureEvent>& events :
         {std::vector<KeySignatureEvent>{{0, 2}, {0, 0}}, std::vector<KeySignatureEvent>{{0, 0}, {0, 2}}}) {
        Performance performance;
        performance.keySignatures = events;
        const KeyMap keys = keysFromEvents(performance, {lineOf(cMajor)}, perQuarter);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys.front().fifths, 0) << "first event " << events.front().fifths;
    }
}

} // namespace
} // namespace plim
