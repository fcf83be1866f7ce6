#include "KeyEstimator.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

TEST(KeyEstimator, FindsTheKeyOfATonalLine) {
    struct Case {
        std::vector<int> pitches;
        int fifths;
    };
    for (const Case& c : std::vector<Case>{
             {{62, 64, 66, 67, 69, 71, 73, 74, 69, 66, 62}, 2},  // D major
             {{63, 65, 67, 68, 70, 72, 74, 75, 70, 67, 63}, -3}, // E-flat major
             {{57, 59, 60, 62, 64, 65, 68, 69, 64, 60, 57}, 0},  // A minor: no signature
         }) {
        PartNotes part;
        for (int pitch : c.pitches) {
            Note note;
            note.pitch = pitch;
            note.lengthQuarters = 1;
            part.notes.push_back(note);
        }
        EXPECT_EQ(estimateKey({part}).front().fifths, c.fifths);
    }
}

} // namespace
} // namespace plim
