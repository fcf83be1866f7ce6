#include "ChordOnsets.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

TEST(ChordOnsets, NotesStruckALittleApartStartTogether) {
    struct Played {
        double on;
        int pitch;
    };
    struct Case {
        const char* name;
        std::vector<Played> notes;
        std::vector<double> onsets; // after, in the notes' order
    };
    const Case cases[] = {
        {"a chord spread over 30 ms", {{1.0, 48}, {1.02, 60}, {1.03, 64}}, {1.0, 1.0, 1.0}},
        {"notes 50 ms apart", {{1.0, 60}, {1.05, 62}}, {1.0, 1.05}},
        {"a pitch struck again", {{1.0, 60}, {1.02, 60}}, {1.0, 1.02}},
        {"the window counts from the first note", {{1.0, 60}, {1.03, 62}, {1.06, 64}}, {1.0, 1.0, 1.06}},
    };
    for (const Case& c : cases) {
        PartNotes part;
        for (const Played& p : c.notes) {
            Note note;
            note.pitch = p.pitch;
            note.onQuarters = p.on;
            note.lengthQuarters = 2.0 - p.on; // every note ends at 2
            part.notes.push_back(note);
        }
        gatherChordOnsets(part, 0.035);
        ASSERT_EQ(part.notes.size(), c.onsets.size()) << c.name;
        for (std::size_t i = 0; i < c.onsets.size(); ++i) {
            EXPECT_DOUBLE_EQ(part.notes[i].onQuarters, c.onsets[i]) << c.name << " note " << i;
            EXPECT_DOUBLE_EQ(part.notes[i].onQuarters + part.notes[i].lengthQuarters, 2.0) << c.name;
        }
    }
}

} // namespace
} // namespace plim
