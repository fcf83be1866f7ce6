#include "TimePass.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

class TimePassTest : public VostrelTest {
protected:
    // Reads the lines and runs the whole time and chord phase on them.
    void run(const std::vector<std::string>& lines) {
        readRecords(converter_, lines);
        // The phase prints its progress to standard output, so it runs inside the capture and the
        // text stays in log_ for the tests that compare it.
        log_ = captureStdout([&] { computeTimesAndChords(converter_.records); });
    }

    // Kind letter and start time of every record in list order: n note, a attributes, m measure.
    std::vector<std::string> timeline() {
        std::vector<std::string> entries;
        RecordList& list = converter_.records;
        for (list.rewind(); !list.atEnd(); list.next()) {
            const Record* record = list.current();
            const char* kind = record->kind() == RecordKind::note         ? "n"
                               : record->kind() == RecordKind::attributes ? "a"
                               : record->kind() == RecordKind::measure    ? "m"
                               : record->kind() == RecordKind::back       ? "b"
                                                                          : "?";
            entries.push_back(kind + std::to_string(record->lineNumber()) + "@" +
                              std::to_string(record->time()));
        }
        return entries;
    }

    Converter converter_;
    std::string log_;
};

TEST_F(TimePassTest, TwoVoicesWrittenWithABackRecordInterleaveByTime) {
    run({"$  Q:4", noteLine("C4", 8), "back   8", noteLine("E4", 4), noteLine("F4", 4), "measure 2"});
    EXPECT_EQ(log_, "calculating times:\nmarking chords:\n");
    // C4 runs from 0 to 8, the back record returns the time to 0, and E4 and F4 follow at 0 and 4.
    // The back record itself, number 14, is gone from the list.
    EXPECT_EQ(timeline(), (std::vector<std::string>{"a12@0", "n13@0", "n15@0", "n16@4", "m17@8"}));
}

TEST_F(TimePassTest, AnIrestLeavesAGap) {
    run({"$  Q:4", "irest  8", noteLine("C4", 4), "measure 2"});
    EXPECT_EQ(timeline(), (std::vector<std::string>{"a12@0", "n14@8", "m15@12"}));
}

TEST_F(TimePassTest, ABackRecordLargerThanTheTimeSoFarGivesNegativeTimesSilently) {
    run({"$  Q:4", noteLine("C4", 4), "back  12", noteLine("D4", 4)});
    EXPECT_EQ(log_, "calculating times:\nmarking chords:\n");
    // C4 ends at 4 and 4 - 12 = -8, so D4 sorts ahead of the attributes at 0.
    EXPECT_EQ(timeline(), (std::vector<std::string>{"n15@-8", "a12@0", "n13@0"}));
}

TEST_F(TimePassTest, AChordInOneTrack) {
    run({"$  Q:4", noteLine("C4", 4), noteLine(" E4", -1), noteLine(" G4", 6), noteLine("A4", 2)});
    const std::vector<NoteRecord*> notes = notesOf(converter_.records);
    ASSERT_EQ(notes.size(), 4u);
    const int states[] = {groupBegin, groupPart, groupEnd, groupNone};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(notes[i]->chordState(), states[i]) << i;
        EXPECT_EQ(notes[i]->chordLabel(), -1) << i;
        EXPECT_EQ(notes[i]->chordDuration(), 6) << i;
        EXPECT_EQ(notes[i]->time(), 0) << i;
        EXPECT_EQ(notes[i]->nextChordNote(), i < 2 ? notes[i + 1] : nullptr) << i;
    }
    EXPECT_EQ(notes[3]->chordState(), groupNone);
    EXPECT_EQ(notes[3]->time(), 4) << "the chord advances time by its first note";
}

TEST_F(TimePassTest, ChordsAcrossTracksAreLabelledInTurn) {
    run({"$  Q:4", noteLine("C4", 4, {{15, "1"}}), noteLine(" E4", 4, {{15, "2"}}),
         noteLine(" G4", 4, {{15, "1"}}), noteLine("D4", 4, {{15, "1"}}), noteLine(" F4", 4, {{15, "1"}}),
         noteLine("C5", 4), noteLine(" E5", 4, {{15, "3"}})});
    const std::vector<NoteRecord*> notes = notesOf(converter_.records);
    ASSERT_EQ(notes.size(), 7u);
    const int states[] = {groupBegin, groupSingle, groupEnd, groupBegin, groupEnd, groupSingle, groupSingle};
    const int labels[] = {1, 1, 1, -1, -1, 2, 2};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i]->chordState(), states[i]) << i;
        EXPECT_EQ(notes[i]->chordLabel(), labels[i]) << i;
    }
}

TEST_F(TimePassTest, GraceNotesFormChordsAndTakeNoTime) {
    run({"$  Q:4", noteLine("gC4", -1, {{8, "6"}}), noteLine("g E4", -1, {{8, "6"}}), noteLine("D4", 4)});
    const std::vector<NoteRecord*> notes = notesOf(converter_.records);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0]->chordState(), groupBegin);
    EXPECT_EQ(notes[1]->chordState(), groupEnd);
    for (const NoteRecord* note : notes)
        EXPECT_EQ(note->time(), 0);
}

TEST_F(TimePassTest, AChordToneAfterAMeasureStaysOutsideAnyChord) {
    run({"$  Q:4", noteLine("C4", 4), "measure 1", noteLine(" E4", 4), noteLine("D4", 4)});
    const std::vector<NoteRecord*> notes = notesOf(converter_.records);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0]->chordState(), groupNone);
    EXPECT_EQ(notes[0]->nextChordNote(), nullptr);
    EXPECT_EQ(notes[1]->chordState(), groupNone);
    EXPECT_EQ(notes[1]->time(), 0) << "it still starts with the note before the measure";
    EXPECT_EQ(notes[2]->time(), 4);
}

TEST_F(TimePassTest, DroppingSkipRecordsLeavesEverythingElseInOrder) {
    readRecords(converter_, {"$  Q:4", "back   0", noteLine("C4", 4), "irest  4", "measure 1", "back   4"});
    // computeTimes runs by itself here, so the skip records are still in the list until
    // dropSkipRecords takes them out. Two back records and one irest make 3.
    EXPECT_EQ(computeTimes(converter_.records), 3) << "the back and irest records it met";
    dropSkipRecords(converter_.records);
    EXPECT_EQ(timeline(), (std::vector<std::string>{"a12@0", "n14@0", "m16@8"}));
}

} // namespace
} // namespace vostrel
