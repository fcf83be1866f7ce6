#include "KeyEstimator.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

// A part of quarter notes at the given pitches, one after another.
PartNotes lineOf(const std::vector<int>& pitches, bool drums = false) {
    PartNotes part;
    part.info.drums = drums;
    for (std::size_t k = 0; k < pitches.size(); ++k) {
        Note note;
        note.pitch = pitches[k];
        note.onQuarters = static_cast<double>(k);
        note.lengthQuarters = 1;
        part.notes.push_back(note);
    }
    return part;
}

const std::vector<int> dMajor = {62, 64, 66, 67, 69, 71, 73, 74, 69, 66, 62};
const std::vector<int> cMajor = {60, 62, 64, 65, 67, 69, 71, 72, 67, 64, 60};
// The pitch classes of F-sharp major, held long: they would pull the estimate far to the sharp side.
const std::vector<int> fSharpMajor = {66, 68, 70, 71, 73, 75, 77, 78, 73, 70, 66, 66, 68, 70, 73, 78};

// The signature of the major or minor key whose profile fits the pitch classes, weighted by length,
// best; drum parts say nothing about the key; six accidentals are written as flats.
TEST(KeyEstimator, FindsTheKeyOfATonalLine) {
    struct Case {
        const char* what;
        std::vector<PartNotes> parts;
        int fifths;
    };
    const Case cases[] = {
        {"D major", {lineOf(dMajor)}, 2},
        {"E-flat major", {lineOf({63, 65, 67, 68, 70, 72, 74, 75, 70, 67, 63})}, -3},
        {"A minor: no signature", {lineOf({57, 59, 60, 62, 64, 65, 68, 69, 64, 60, 57})}, 0},
        {"G-flat major: six flats", {lineOf({66, 68, 70, 71, 73, 75, 77, 78, 73, 70, 66})}, -6},
        {"D major beside drums", {lineOf(dMajor), lineOf(fSharpMajor, true)}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(estimateKey(c.parts).front().fifths, c.fifths) << c.what;
}

// Key events of two tracks at one time disagree (a transposing instrument's written key beside the
// sounding key): the key whose scale holds most of the sounding notes wins, whichever track comes first.
TEST(KeyEstimator, TakesTheSoundingKeyWhereKeyEventsDisagree) {
    for (const std::vector<KeySignatureEvent>& events :
         {std::vector<KeySignatureEvent>{{0, 2}, {0, 0}}, std::vector<KeySignatureEvent>{{0, 0}, {0, 2}}}) {
        Performance performance;
        performance.keySignatures = events;
        const KeyMap keys = keysFromEvents(performance, {lineOf(cMajor)}, 24);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys.front().fifths, 0) << "first event " << events.front().fifths;
    }
}

} // namespace
} // namespace plim
