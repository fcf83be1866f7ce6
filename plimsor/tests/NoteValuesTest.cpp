#include "NoteValues.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

TEST(NoteValues, SplitsLengthsIntoSymbolsThatShowThem) {
    const NoteValues values(24); // 24 units to a quarter note
    struct Case {
        Units offset;
        Units length;
        std::vector<Units> pieces;
    };
    for (const Case& c : std::vector<Case>{
             {0, 96, {96}},      // whole note
             {0, 72, {72}},      // dotted half
             {24, 48, {48}},     // half note on beat 2: a syncope stays whole
             {12, 24, {24}},     // quarter note off the beat
             {0, 30, {24, 6}},   // quarter tied to a sixteenth
             {0, 120, {96, 24}}, // five quarters: whole and quarter
             {0, 8, {8}},        // eighth triplet
             {6, 18, {18}},      // dotted eighth after a sixteenth
             {3, 5, {3, 2}},     // a thirty-second, then what is left
             {1, 1, {1}},        // shorter than any symbol
         }) {
        EXPECT_EQ(values.split(c.offset, c.length), c.pieces) << c.offset << "+" << c.length;
    }
}

} // namespace
} // namespace plim
