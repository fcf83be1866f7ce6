#include "NoteExtraction.h"
#include "MidiBytes.h"

#include "MidiEvents.h"
#include "testsupport/SharedData.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <tuple>

namespace plim {
namespace {

using test::midiFile;

Performance extract(const test::Bytes& bytes) {
    const MidiFile file = test::readMidi(bytes);
    Performance performance;
    // A file the reader refused is empty: the test has failed already.
    if (!file.tracks.empty()) {
        collectMetaEvents(file, performance);
        extractNotes(file, performance);
    }
    return performance;
}

using NoteTuple = std::tuple<int, int, std::int64_t, std::int64_t>; // part, pitch, on, off

std::vector<NoteTuple> notesOf(const Performance& performance) {
    std::vector<NoteTuple> notes;
    for (const PerformedNote& n : performance.notes)
        notes.emplace_back(n.part, n.pitch, n.onTick, n.offTick);
    return notes;
}

TEST(NoteExtraction, PairsTheReferenceFilesNotesAndReadsItsMetaEvents) {
    SKIP_WITHOUT_SHARED_DATA();
    const Performance p =
        extract(testsupport::readBytes(testsupport::sharedData("midi/corrupt/00_valid.mid")));
    EXPECT_EQ(notesOf(p), (std::vector<NoteTuple>{{0, 70, 0, 480},
                                                  {0, 74, 0, 480},
                                                  {0, 77, 0, 480},
                                                  {0, 72, 480, 720},
                                                  {0, 74, 720, 960},
                                                  {0, 75, 960, 1920}}));
    ASSERT_EQ(p.parts.size(), 1u);
    EXPECT_EQ(p.parts[0].name, "Piano");
    EXPECT_EQ(p.parts[0].track, 1);
    ASSERT_EQ(p.tempos.size(), 2u);
    EXPECT_EQ(p.tempos[0].microsPerQuarter, 600000u);
    EXPECT_EQ(p.tempos[1].tick, 2880);
    EXPECT_EQ(p.tempos[1].microsPerQuarter, 500000u);
    ASSERT_EQ(p.timeSignatures.size(), 1u);
    EXPECT_EQ(p.timeSignatures[0].numerator, 3);
    EXPECT_EQ(p.timeSignatures[0].denominator, 4);
    ASSERT_EQ(p.keySignatures.size(), 1u);
    EXPECT_EQ(p.keySignatures[0].fifths, -2);
    EXPECT_EQ(p.endTick, 1920);
    EXPECT_DOUBLE_EQ(quarterBpm(p.tempos[0].microsPerQuarter), 100.0);
}

TEST(NoteExtraction, OverlappingNotesOfOnePitchPairFirstOnFirstOffAndDoNotOverlap) {
    // Two C4s: the second starts before the first ends; the first note-off ends the first note.
    const Performance p = extract(midiFile({"00 90 3C 40\n60 90 3C 40 ; again at 96\n60 80 3C 00 ; at 192\n"
                                            "60 90 3C 00 ; at 288, velocity 0"}));
    // The note-off at 192 belongs to the first note, which is nevertheless cut at 96, where the
    // second begins. The second lasts until 288; pairing the other way would end it at 192.
    EXPECT_EQ(notesOf(p), (std::vector<NoteTuple>{{0, 60, 0, 96}, {0, 60, 96, 288}}));
}

TEST(NoteExtraction, NotesStillSoundingEndWithTheirTrack) {
    // 83 60 is 3 * 128 + 96 = 480 ticks.
    const Performance p = extract(midiFile({"00 90 3C 40\n83 60 FF 2F 00 ; end of track at 480"}));
    EXPECT_EQ(notesOf(p), (std::vector<NoteTuple>{{0, 60, 0, 480}}));
}

TEST(NoteExtraction, DropsSilentNotesAndUnpairedNoteOffs) {
    const Performance p =
        extract(midiFile({"00 80 3E 40 ; off without on\n00 90 3C 40\n00 80 3C 40 ; zero length"}));
    EXPECT_TRUE(p.notes.empty());
    // A track whose notes are all dropped leaves no part behind.
    EXPECT_TRUE(p.parts.empty());
}

TEST(NoteExtraction, GivesEachTrackAPartAndDrumsTheirOwn) {
    const Performance p =
        extract(midiFile({"00 FF 03 05 53 6F 6E 67 22 ; name with a quote\n00 FF 2F 00",
                          "00 90 40 40\n00 91 43 40 ; a second channel, same part\n"
                          "00 99 24 40 ; bass drum on channel 10\n60 80 40 40\n00 81 43 40\n"
                          "00 89 24 40"}));
    // Two channels of the second track share a part, while status 0x99, channel 10, is split off
    // as drums.
    ASSERT_EQ(p.parts.size(), 2u);
    EXPECT_FALSE(p.parts[0].drums);
    EXPECT_EQ(p.parts[0].track, 1);
    EXPECT_TRUE(p.parts[1].drums);
    EXPECT_EQ(p.title, "Song");
    EXPECT_EQ(notesOf(p), (std::vector<NoteTuple>{{0, 64, 0, 96}, {0, 67, 0, 96}, {1, 36, 0, 96}}));
}

TEST(NoteExtraction, TellsKeyboardPartsByTheirChannelsPrograms) {
    const Performance p = extract(
        midiFile({"00 C1 28 ; channel 2 plays a violin (program 40), set in this track",
                  "00 90 3C 40 ; channel 1: no program change, a piano\n60 80 3C 40",
                  "00 C2 06 ; channel 3: a harpsichord\n00 92 3C 40\n60 82 3C 40",
                  "00 91 3C 40 ; the violin\n60 81 3C 40",
                  "00 90 3C 40 ; piano and violin in one track\n00 91 40 40\n"
                  "60 80 3C 40\n00 81 40 40",
                  "00 C3 07 ; channel 4: a clavinet (program 7), the last keyboard\n00 93 3C 40\n60 83 3C 40",
                  "00 C4 08 ; channel 5: a celesta (program 8)\n00 94 3C 40\n60 84 3C 40"}));
    ASSERT_EQ(p.parts.size(), 6u);
    EXPECT_TRUE(p.parts[0].keyboard);
    EXPECT_TRUE(p.parts[1].keyboard);
    EXPECT_FALSE(p.parts[2].keyboard);
    EXPECT_FALSE(p.parts[3].keyboard);
    EXPECT_TRUE(p.parts[4].keyboard);
    EXPECT_FALSE(p.parts[5].keyboard);
}

TEST(NoteExtraction, SplitsAFormat0FileByChannel) {
    const Performance p = extract(
        midiFile({"00 FF 03 03 54 75 6E ; Tun\n00 90 48 40\n00 91 30 40\n60 80 48 40\n00 81 30 40"}, 0));
    ASSERT_EQ(p.parts.size(), 2u);
    EXPECT_EQ(p.title, "Tun");
    // In this format 0 file each channel becomes a part, whereas channels of one format 1 track
    // share one.
    EXPECT_EQ(notesOf(p), (std::vector<NoteTuple>{{0, 72, 0, 96}, {1, 48, 0, 96}}));
}

} // namespace
} // namespace plim
