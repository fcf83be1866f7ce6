#include "VoiceSeparator.h"

#include "PlayedNotes.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

using test::played;

// Gives every note its played onset on a grid of 24 units to the quarter note.
void placeAsPlayed(PartNotes& part) {
    for (Note& note : part.notes)
        note.on = static_cast<Units>(note.onQuarters * 24);
}

TEST(VoiceSeparator, KeepsALineInOneVoiceAndAHeldNoteInAnother) {
    PartNotes part = played({{0, 4}, {0, 0.9}, {1, 0.9}, {2, 0.9}, {3, 0.9}, {4, 0.9}});
    part.notes[0].pitch = 48;
    placeAsPlayed(part);
    separateVoices(part, 4);
    ASSERT_EQ(part.voices.size(), 2u);
    EXPECT_EQ(part.voices[0].chords.size(), 5u); // the higher line first
    EXPECT_EQ(part.voices[1].chords.size(), 1u);
    EXPECT_EQ(part.notes[part.voices[1].chords[0].notes[0]].pitch, 48);
}

TEST(VoiceSeparator, MakesChordsOfNotesThatStartAndEndTogether) {
    PartNotes part = played({{0, 1}, {0, 1}, {0, 1}, {1, 1}});
    placeAsPlayed(part);
    separateVoices(part, 4);
    ASSERT_EQ(part.voices.size(), 1u);
    ASSERT_EQ(part.voices[0].chords.size(), 2u);
    EXPECT_EQ(part.voices[0].chords[0].notes.size(), 3u);
}

// A voice is free for the next chord while its last one, as played, overlaps it by at most a quarter
// of its length and 0.07 quarter note: legato playing stays one line, a held note does not.
TEST(VoiceSeparator, KeepsALegatoLineInOneVoice) {
    struct Case {
        double length; // of each of four notes a quarter note apart
        std::size_t voices;
    };
    for (const Case& c : {Case{1.35, 1}, Case{1.45, 2}}) {
        PartNotes part = played({{0, c.length}, {1, c.length}, {2, c.length}, {3, c.length}});
        placeAsPlayed(part);
        separateVoices(part, 4);
        EXPECT_EQ(part.voices.size(), c.voices) << "notes of " << c.length << " quarter notes";
    }
}

// A very short note and a long one starting together are two chords; however soon the short one is
// over, the long one goes to another voice: a voice has one chord at an onset.
TEST(VoiceSeparator, NeverPutsTwoChordsOfOneOnsetInOneVoice) {
    PartNotes part = played({{0, 0.08}, {0, 2.0}, {1, 0.9}});
    part.notes[0].pitch = 72;
    part.notes[1].pitch = 48;
    placeAsPlayed(part);
    separateVoices(part, 4);
    ASSERT_EQ(part.voices.size(), 2u);
    for (const Voice& voice : part.voices)
        for (std::size_t k = 1; k < voice.chords.size(); ++k)
            EXPECT_LT(voice.chords[k - 1].on, voice.chords[k].on);
}

TEST(VoiceSeparator, NeverMakesMoreVoicesThanAllowed) {
    PartNotes part = played({{0, 4}, {0.5, 4}, {1, 4}, {1.5, 4}});
    placeAsPlayed(part);
    separateVoices(part, 2);
    EXPECT_EQ(part.voices.size(), 2u);
}

} // namespace
} // namespace plim
