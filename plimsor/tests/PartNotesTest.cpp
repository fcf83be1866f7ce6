#include "PartNotes.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

// Each performed note goes to its part in quarter notes, its lead-in (where its beat may be) at its
// onset until grace notes move it; the parts keep what the file said about them.
TEST(PartNotes, TakesTheNotesOfEachPartInQuarterNotes) {
    Performance performance;
    performance.ticksPerQuarter = 480;
    performance.parts = {Part{"Flute", 1, false, false}, Part{"Drums", 2, true, false}};
    performance.notes = {{0, 0, 60, 240, 720}, {1, 9, 36, 0, 120}, {0, 0, 62, 720, 1680}};
    const std::vector<PartNotes> parts = makePartNotes(performance);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].info.name, "Flute");
    EXPECT_TRUE(parts[1].info.drums);
    ASSERT_EQ(parts[0].notes.size(), 2u);
    ASSERT_EQ(parts[1].notes.size(), 1u);
    struct TakenNote {
        const Note& note;
        int pitch;
        double on;
        double length;
    };
    for (const TakenNote& e :
         {TakenNote{parts[0].notes[0], 60, 0.5, 1.0}, TakenNote{parts[0].notes[1], 62, 1.5, 2.0},
          TakenNote{parts[1].notes[0], 36, 0.0, 0.25}}) {
        EXPECT_EQ(e.note.pitch, e.pitch);
        EXPECT_DOUBLE_EQ(e.note.onQuarters, e.on) << e.pitch;
        EXPECT_DOUBLE_EQ(e.note.lengthQuarters, e.length) << e.pitch;
        EXPECT_DOUBLE_EQ(e.note.leadInQuarters, e.on) << e.pitch;
        EXPECT_FALSE(e.note.grace);
    }
}

} // namespace
} // namespace plim
