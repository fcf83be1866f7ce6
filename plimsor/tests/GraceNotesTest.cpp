#include "GraceNotes.h"

#include "PlayedNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace plim {
namespace {

using test::playedNote;

// Each note of the part in its order: "g>k" for a grace note leading into note k, else its lead-in.
std::string gracesOf(const PartNotes& part) {
    std::string text;
    for (const Note& note : part.notes) {
        if (!text.empty())
            text += " ";
        if (note.grace)
            text += "g>" + std::to_string(note.graceTarget);
        else
            text += std::to_string(std::lround(note.leadInQuarters * 1000));
    }
    return text;
}

struct Onset {
    double on;
    double length;
};

struct GraceCase {
    const char* rule;
    std::vector<Onset> notes; // pitches rise by a semitone from 60
    const char* expected;     // lead-ins in thousandths of a quarter note
    int finestDivision = 8;
    bool drums = false;
};

// Notes shorter than 0.08 quarter note (and than most of the finest written value) that lead straight
// into a later note, starting at most 0.2 quarter note before it, are grace notes of the first longer
// note they lead to, which may start where they start.
TEST(GraceNotes, FollowTheRulesOfAnOrnament) {
    const GraceCase cases[] = {
        {"a short note just before another leads into it", {{0.9, 0.05}, {1, 1}}, "g>1 900"},
        {"a note of 0.08 quarter note is no ornament", {{0.9, 0.08}, {1, 1}}, "900 1000"},
        {"a short note 0.2 before the next leads into it", {{0.75, 0.05}, {0.95, 1}}, "g>1 750"},
        {"a short note further before the next is a note of its own", {{0.7, 0.05}, {1, 1}}, "700 1000"},
        {"a short note at the end leads nowhere", {{0, 1}, {1, 0.05}}, "0 1000"},
        {"a note starting with it is not the one it leads into",
         {{0.9, 0.05}, {0.9, 0.5}, {1, 1}},
         "g>2 900 900"},
        {"a run of short notes (a glissando) leads into the first longer note",
         {{0.8, 0.04}, {0.85, 0.04}, {0.9, 0.04}, {1, 1}},
         "g>3 g>3 g>3 800"},
        {"with 1/64 notes written, a note of 0.05 is one of them", {{0.9, 0.05}, {1, 1}}, "900 1000", 16},
        {"with 1/64 notes written, a note of 0.03 still leads in", {{0.9, 0.03}, {1, 1}}, "g>1 900", 16},
        {"drum parts are left alone", {{0.9, 0.05}, {1, 1}}, "900 1000", 8, true},
    };
    for (const GraceCase& c : cases) {
        Settings settings;
        settings.finestDivision = c.finestDivision;
        PartNotes part;
        part.info.drums = c.drums;
        int pitch = 60;
        for (const Onset& p : c.notes)
            part.notes.push_back(playedNote(p.on, p.length, pitch++));
        markGraceNotes(part, TimeGrid(settings));
        EXPECT_EQ(gracesOf(part), c.expected) << c.rule;
    }
}

// In a performance timed by its beats, runs of short notes are common: a grace note also leads into its
// note within a tenth of a beat, after a gap at least twice as long as the longest step of its run.
TEST(GraceNotes, PlayedOnesAreSqueezedInBeforeTheirNote) {
    const GraceCase cases[] = {
        {"a short note just before a note, after a gap", {{0, 0.5}, {0.95, 0.05}, {1, 1}}, "0 g>2 950"},
        {"two short notes just before a note",
         {{0, 0.5}, {0.9, 0.04}, {0.95, 0.04}, {1, 1}},
         "0 g>3 g>3 900"},
        {"a short note a fifth of a beat before the next is a note",
         {{0, 0.5}, {0.8, 0.05}, {1, 1}},
         "0 800 1000"},
        {"a run of thirty-seconds is a run of notes",
         {{0, 0.5}, {0.5, 0.05}, {0.625, 0.05}, {0.75, 0.05}, {0.875, 0.05}, {1, 1}},
         "0 500 625 750 875 1000"},
        {"a short note right after another note is a note",
         {{0.87, 0.3}, {0.95, 0.05}, {1, 1}},
         "870 950 1000"},
    };
    for (const GraceCase& c : cases) {
        PartNotes part;
        int pitch = 60;
        for (const Onset& p : c.notes)
            part.notes.push_back(playedNote(p.on, p.length, pitch++));
        markGraceNotes(part, TimeGrid(Settings{}), true);
        EXPECT_EQ(gracesOf(part), c.expected) << c.rule;
    }
}

} // namespace
} // namespace plim
