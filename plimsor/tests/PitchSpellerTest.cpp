#include "PitchSpeller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plim {
namespace {

TEST(PitchSpeller, SpellsLineOfFifthsPositions) {
    struct Case {
        int pitch;
        int position;
        Spelling spelling;
    };
    for (const Case& c : std::vector<Case>{{60, 0, {0, 0, 1}},
                                           {66, 6, {3, 1, 1}},    // F#4
                                           {70, -2, {6, -1, 1}},  // Bb4
                                           {59, -7, {0, -1, 1}},  // Cb5? no: B3 spelled Cb4
                                           {60, 12, {6, 1, 0}},   // B#3
                                           {62, -10, {2, -2, 1}}, // Ebb4
                                           {21, 3, {5, 0, -3}}}) {
        const Spelling s = spellingAt(c.pitch, c.position);
        EXPECT_EQ(s.step, c.spelling.step) << c.pitch << "@" << c.position;
        EXPECT_EQ(s.alter, c.spelling.alter) << c.pitch << "@" << c.position;
        EXPECT_EQ(s.octave, c.spelling.octave) << c.pitch << "@" << c.position;
    }
}

// A part with one voice of single notes at the given pitches, a quarter note apart.
PartNotes line(const std::vector<int>& pitches) {
    PartNotes part;
    Voice voice;
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        Note note;
        note.pitch = pitches[i];
        note.lengthQuarters = 1;
        part.notes.push_back(note);
        Chord chord;
        chord.on = static_cast<Units>(24 * i);
        chord.end = chord.on + 24;
        chord.notes = {i};
        voice.chords.push_back(chord);
    }
    part.voices.push_back(voice);
    return part;
}

std::string spelled(const PartNotes& part) {
    static const char letters[] = "CDEFGAB";
    std::string text;
    for (const Note& note : part.notes) {
        text += letters[note.spelling.step];
        text += note.spelling.alter > 0 ? std::string(static_cast<std::size_t>(note.spelling.alter), '#')
                                        : std::string(static_cast<std::size_t>(-note.spelling.alter), 'b');
        text += " ";
    }
    return text;
}

TEST(PitchSpeller, FollowsTheKeyAndLetsChromaticStepsLeanTheirWay) {
    struct Case {
        int fifths;
        std::vector<int> pitches;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {-3, {63, 65, 67, 68, 70, 72, 74, 75}, "Eb F G Ab Bb C D Eb "}, // E-flat major scale
             {2, {62, 64, 66, 67, 69, 71, 73, 74}, "D E F# G A B C# D "},    // D major scale
             {0, {60, 61, 62}, "C C# D "},                                   // rising semitones: sharp
             {0, {65, 61, 60}, "F Db C "},                                   // falling semitone: flat
             {0, {65, 64, 65}, "F E F "},         // a lower neighbour keeps its letter
             {-4, {68, 72, 64, 65}, "Ab C E F "}, // E natural, not F-flat, in A-flat
             {0, {60, 70, 69}, "C Bb A "},        // the flat seventh of C
             {-3, {60, 63, 64}, "C Eb E "}, // outside E-flat major: E natural nearer its scale than F-flat
             {-6, {60, 61, 62}, "C Db D "}, // D natural, not E double-flat, even in G-flat major
         }) {
        PartNotes part = line(c.pitches);
        std::vector<PartNotes> parts{part};
        spellPitches(parts, {{0, c.fifths}}, 24);
        EXPECT_EQ(spelled(parts.front()), c.expected);
    }
}

TEST(PitchSpeller, SpellsAChordInThirds) {
    // G, B-flat and D together in D major: B-flat (a minor third over G), not A-sharp.
    PartNotes part = line({55});
    for (int pitch : {58, 62}) {
        Note note;
        note.pitch = pitch;
        note.lengthQuarters = 1;
        part.notes.push_back(note);
        part.voices.front().chords.front().notes.push_back(part.notes.size() - 1);
    }
    std::vector<PartNotes> parts{part};
    spellPitches(parts, {{0, 2}}, 24);
    EXPECT_EQ(spelled(parts.front()), "G Bb D ");
}

} // namespace
} // namespace plim
