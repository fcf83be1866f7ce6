#include "StaffSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plim {
namespace {

// A note of the test parts: its grid onset and pitch, or the index of the note it leads into when it
// is a grace note.
struct Placed {
    Units on;
    int pitch;
    int graceOf = -1;
};

PartNotes partOf(const std::vector<Placed>& notes, bool keyboard, bool drums) {
    PartNotes part;
    part.info.name = "Piano";
    part.info.keyboard = keyboard;
    part.info.drums = drums;
    for (const Placed& p : notes) {
        Note note;
        note.on = p.on;
        note.pitch = p.pitch;
        if (p.graceOf >= 0) {
            note.grace = true;
            note.graceTarget = static_cast<std::size_t>(p.graceOf);
        }
        part.notes.push_back(note);
    }
    return part;
}

// Each staff as "'name': pitches", a grace note written as "(pitch>pitch of its note)".
std::string stavesOf(const std::vector<PartNotes>& parts) {
    std::string text;
    for (const PartNotes& part : parts) {
        text += text.empty() ? "'" : " | '";
        text += part.info.name + "':";
        for (const Note& note : part.notes) {
            if (note.grace)
                text += " (" + std::to_string(note.pitch) + ">" +
                        std::to_string(part.notes.at(note.graceTarget).pitch) + ")";
            else
                text += " " + std::to_string(note.pitch);
        }
    }
    return text;
}

struct SplitCase {
    const char* rule;
    std::vector<Placed> notes;
    const char* expected;
    bool keyboard = true;
    bool drums = false;
};

// A keyboard part with a tenth of its notes or more below G3 (55) and as many above F4 (65) is split
// into an upper and a lower staff, the lower one without a name. Each chord goes to the hands lying
// nearest, a hand's notes within its reach of 14 semitones, and each hand follows the notes it plays.
TEST(StaffSplitter, FollowsTheRulesOfTwoHands) {
    // Four quarter notes of 24 units: a melody over a bass.
    const std::vector<Placed> bothClefs{{0, 72}, {0, 48}, {24, 76}, {24, 43}, {48, 79}, {48, 41}};
    const SplitCase cases[] = {
        {"a keyboard part in both clefs gets two staves", bothClefs, "'Piano': 72 76 79 | '': 48 43 41"},
        {"a part on another instrument keeps one staff", bothClefs, "'Piano': 72 48 76 43 79 41", false},
        {"a drum part keeps one staff", bothClefs, "'Piano': 72 48 76 43 79 41", true, true},
        {"one note in ten below G3 is enough",
         {{0, 72},
          {24, 70},
          {48, 69},
          {72, 67},
          {96, 72},
          {120, 70},
          {144, 69},
          {168, 67},
          {192, 72},
          {216, 40}},
         "'Piano': 72 70 69 67 72 70 69 67 72 | '': 40"},
        {"G3 itself is not below G3",
         {{0, 72},
          {24, 70},
          {48, 69},
          {72, 67},
          {96, 72},
          {120, 70},
          {144, 69},
          {168, 67},
          {192, 72},
          {216, 55}},
         "'Piano': 72 70 69 67 72 70 69 67 72 55"},
        {"F4 itself is not above F4", {{0, 65}, {24, 48}, {48, 65}, {72, 43}}, "'Piano': 65 48 65 43"},
        {"a chord of 14 semitones stays in one hand",
         {{0, 62}, {0, 76}, {24, 40}, {48, 84}},
         "'Piano': 62 76 84 | '': 40"},
        {"a chord beyond a hand's reach is shared by the hands",
         {{0, 64}, {0, 81}, {24, 40}, {48, 84}},
         "'Piano': 81 84 | '': 64 40"},
        {"a line that wanders across middle C stays with its hand",
         {{0, 72}, {24, 67}, {48, 62}, {72, 59}, {96, 57}, {120, 40}, {144, 36}},
         "'Piano': 72 67 62 59 57 | '': 40 36"},
        {"a grace note goes with its note",
         {{0, 72}, {20, 45, 2}, {24, 43}, {24, 76}, {48, 41}, {48, 79}},
         "'Piano': 72 76 79 | '': (45>43) 43 41"},
    };
    for (const SplitCase& c : cases) {
        std::vector<PartNotes> parts{partOf(c.notes, c.keyboard, c.drums)};
        splitKeyboardParts(parts, false);
        EXPECT_EQ(stavesOf(parts), c.expected) << c.rule;
    }
}

TEST(StaffSplitter, LeavesTheOtherPartsInTheirPlaces) {
    std::vector<PartNotes> parts{partOf({{0, 60}}, false, false),
                                 partOf({{0, 72}, {0, 48}, {24, 76}, {24, 43}}, true, false),
                                 partOf({{0, 62}}, false, false)};
    parts[0].info.name = "Flute";
    parts[2].info.name = "Cello";
    splitKeyboardParts(parts, false);
    EXPECT_EQ(stavesOf(parts), "'Flute': 60 | 'Piano': 72 76 | '': 48 43 | 'Cello': 62");
}

// Only a performance's lower staff is marked as the left hand's (whose clef is chosen by its ledger
// lines); the upper staff and the staves of a file that keeps to its clock are not.
TEST(StaffSplitter, MarksTheLeftHandOfAPerformance) {
    for (const bool played : {false, true}) {
        std::vector<PartNotes> parts{partOf({{0, 72}, {0, 48}, {24, 76}, {24, 43}}, true, false)};
        splitKeyboardParts(parts, played);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_FALSE(parts[0].info.leftHand);
        EXPECT_EQ(parts[1].info.leftHand, played);
    }
}

} // namespace
} // namespace plim
