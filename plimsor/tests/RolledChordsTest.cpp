#include "RolledChords.h"

#include "PlayedNotes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace plim {
namespace {

using test::playedNote;

// The part's notes in their order as "pitch@onset+length lead-in", in quarter notes.
std::string notesOf(const PartNotes& part) {
    std::string text;
    for (const Note& note : part.notes) {
        char piece[64];
        std::snprintf(piece, sizeof piece, "%s%i@%.3f+%.3f<%.3f", text.empty() ? "" : " ", note.pitch,
                      note.onQuarters, note.lengthQuarters, note.leadInQuarters);
        text += piece;
    }
    return text;
}

struct Sounding {
    double on;
    double end;
    int pitch;
};

struct RollCase {
    const char* rule;
    std::vector<Sounding> notes;
    const char* expected;
    bool drums = false;
};

// Three or more notes that enter one after another at most an eighth of a quarter note apart, the last
// at least 0.05 quarter note after the first, and all end together are a rolled chord: they start with
// its first note. Each case but the first breaks one of the conditions, or meets it at its edge.
TEST(RolledChords, FollowTheRulesOfARoll) {
    const RollCase cases[] = {
        {"three notes rolled start together",
         {{0, 1, 60}, {0.06, 1, 64}, {0.12, 1, 67}},
         "60@0.000+1.000<0.000 64@0.000+1.000<0.000 67@0.000+1.000<0.000"},
        {"two notes are no roll", {{0, 1, 60}, {0.06, 1, 64}}, "60@0.000+1.000<0.000 64@0.060+0.940<0.060"},
        {"a step of an eighth of a quarter note is a roll's",
         {{0, 1, 60}, {0.125, 1, 64}, {0.25, 1, 67}},
         "60@0.000+1.000<0.000 64@0.000+1.000<0.000 67@0.000+1.000<0.000"},
        {"a longer step ends the roll",
         {{0, 1, 60}, {0.06, 1, 64}, {0.19, 1, 67}},
         "60@0.000+1.000<0.000 64@0.060+0.940<0.060 67@0.190+0.810<0.190"},
        {"notes less than 0.05 apart in all are a chord played by hand",
         {{0, 1, 60}, {0.02, 1, 64}, {0.04, 1, 67}},
         "60@0.000+1.000<0.000 64@0.020+0.980<0.020 67@0.040+0.960<0.040"},
        {"0.05 apart in all is a roll",
         {{0, 1, 60}, {0.025, 1, 64}, {0.05, 1, 67}},
         "60@0.000+1.000<0.000 64@0.000+1.000<0.000 67@0.000+1.000<0.000"},
        {"a note that ends elsewhere is not part of the roll",
         {{0, 1, 60}, {0.04, 1, 64}, {0.08, 0.5, 67}, {0.12, 1, 72}},
         "60@0.000+1.000<0.000 64@0.000+1.000<0.000 72@0.000+1.000<0.000 67@0.080+0.420<0.080"},
        {"ends less than 0.004 apart count as one",
         {{0, 1, 60}, {0.06, 1.003, 64}, {0.12, 0.997, 67}},
         "60@0.000+1.000<0.000 64@0.000+1.003<0.000 67@0.000+0.997<0.000"},
        {"a roll downwards ends up in order of pitch",
         {{0, 1, 67}, {0.06, 1, 64}, {0.12, 1, 60}},
         "60@0.000+1.000<0.000 64@0.000+1.000<0.000 67@0.000+1.000<0.000"},
        {"drum parts are left alone",
         {{0, 1, 60}, {0.06, 1, 64}, {0.12, 1, 67}},
         "60@0.000+1.000<0.000 64@0.060+0.940<0.060 67@0.120+0.880<0.120",
         true},
    };
    for (const RollCase& c : cases) {
        PartNotes part;
        part.info.drums = c.drums;
        for (const Sounding& p : c.notes)
            part.notes.push_back(playedNote(p.on, p.end - p.on, p.pitch));
        alignRolledChords(part);
        EXPECT_EQ(notesOf(part), c.expected) << c.rule;
    }
}

} // namespace
} // namespace plim
