#include "TrackSplitter.h"
#include "TestSupport.h"
#include "TimePass.h"

#include "testsupport/AllocationFailures.h"

#include <new>

namespace vostrel {
namespace {

using namespace test;

class TrackSplitterTest : public VostrelTest {
protected:
    // Reads the lines, computes times and splits; returns the subtracks as "track/subtrack: lines".
    std::vector<std::string> split(const std::vector<std::string>& lines) {
        readRecords(converter_, lines);
        // Both phases run inside the capture to keep their progress text out of the test output;
        // the captured text is not used.
        captureStdout([&] {
            computeTimesAndChords(converter_.records);
            splitTracks(converter_.records, converter_.subtracks);
        });
        std::vector<std::string> subtracks;
        for (int i = 0; i < converter_.subtracks.count(); ++i) {
            RecordList& list = converter_.subtracks.at(i);
            // Track -1 is the unmarked track, and subtrack numbers start at 1 within each track.
            std::string text =
                std::to_string(list.trackNumber()) + "/" + std::to_string(list.subtrackNumber()) + ":";
            for (list.rewind(); !list.atEnd(); list.next())
                text += " " + std::to_string(list.current()->lineNumber());
            subtracks.push_back(text);
        }
        return subtracks;
    }

    Converter converter_;
};

TEST_F(TrackSplitterTest, AFileWithoutNotesHasNoSubtracks) {
    EXPECT_TRUE(split({"$  Q:4", "measure 1", "/END"}).empty());
}

TEST_F(TrackSplitterTest, OneVoiceOfTheUnmarkedTrackHoldsEveryRecord) {
    EXPECT_EQ(split({"$  Q:4", noteLine("C4", 4), "measure 1", noteLine("D4", 4), "/END"}),
              std::vector<std::string>{"-1/1: 12 13 14 15 16"});
    // The split shares records and does not move them: the main list still holds each one
    // afterwards, and with a single subtrack that makes two references.
    RecordList& main = converter_.records;
    for (main.rewind(); !main.atEnd(); main.next())
        EXPECT_EQ(main.current()->refCount(), 2) << "held by the main list and the subtrack";
}

TEST_F(TrackSplitterTest, TwoVoicesOfOneTrackBecomeTwoSubtracks) {
    // Voice 1 a half note; voice 2 two quarters at the same start.
    EXPECT_EQ(split({"$  Q:4", noteLine("C5", 8, {{15, "1"}}), "back   8", noteLine("E4", 4, {{15, "1"}}),
                     noteLine("F4", 4, {{15, "1"}}), "measure 2"}),
              (std::vector<std::string>{"1/1: 12 13 17", "1/2: 12 15 16 17"}));
}

TEST_F(TrackSplitterTest, ThreeOverlappingVoicesBecomeThreeSubtracks) {
    EXPECT_EQ(split({"$  Q:4", noteLine("C5", 8), "back   8", noteLine("A4", 8), "back   8",
                     noteLine("E4", 4), noteLine("F4", 4), "measure 2"}),
              (std::vector<std::string>{"-1/1: 12 13 19", "-1/2: 12 15 19", "-1/3: 12 17 18 19"}));
}

TEST_F(TrackSplitterTest, AChordAcrossTracksIsSplitIntoCompleteGroups) {
    EXPECT_EQ(split({"$  Q:4", noteLine("C4", 4, {{15, "1"}}), noteLine(" E4", 4, {{15, "2"}}),
                     noteLine(" G4", 4, {{15, "1"}}), "measure 2"}),
              (std::vector<std::string>{"1/1: 12 13 15 16", "2/1: 12 14 16"}));
}

TEST_F(TrackSplitterTest, AChordOfTheSecondVoiceGoesWhole) {
    EXPECT_EQ(split({"$  Q:4", noteLine("C5", 8), "back   8", noteLine("E4", 4), noteLine(" G4", 4),
                     noteLine("F4", 4)}),
              (std::vector<std::string>{"-1/1: 12 13", "-1/2: 12 15 16 17"}));
}

TEST_F(TrackSplitterTest, TracksComeInTheOrderUnmarkedThenZeroToNine) {
    EXPECT_EQ(
        split({"$  Q:4", noteLine("C4", 4, {{15, "3"}}), noteLine("D4", 4, {{15, "0"}}), noteLine("E4", 4)}),
        (std::vector<std::string>{"-1/1: 12 15", "0/1: 12 14", "3/1: 12 13"}));
}

TEST_F(TrackSplitterTest, AGraceNoteBeforeItsNoteIsNoOverlap) {
    // The grace note and D4 both start at 0, yet they share a subtrack because the grace note
    // takes no time.
    EXPECT_EQ(split({"$  Q:4", noteLine("gC4", -1, {{8, "6"}}), noteLine("D4", 4), noteLine("E4", 4)}),
              std::vector<std::string>{"-1/1: 12 13 14 15"});
}

TEST_F(TrackSplitterTest, AMeasureInsideATakenNoteStaysWithTheRest) {
    // Voice 1 holds a note across the bar line at 8.
    EXPECT_EQ(split({"$  Q:4", noteLine("C4", 12), "back  12", noteLine("D4", 4), noteLine("E4", 4),
                     "measure 2", noteLine("F4", 4)}),
              (std::vector<std::string>{"-1/1: 12 13", "-1/2: 12 15 16 17 18"}));
}

// Memory running out at any allocation of the split leaves every record to the lists that free it.
// The loop ends at the first split that needs no more allocations than it is allowed.
TEST_F(TrackSplitterTest, RunningOutOfMemoryWhileSplittingLeavesNoRecordBehind) {
    const std::vector<std::string> lines{"$  Q:4",          noteLine("C5", 8), "back   8",
                                         noteLine("E4", 4), noteLine("F4", 4), "measure 2"};
    int allowed = 0;
    for (bool injected = true; injected; ++allowed) {
        bool ranOut = false;
        {
            Converter converter;
            readRecords(converter, lines);
            captureStdout([&] { computeTimesAndChords(converter.records); });
            testsupport::AllocationFailures failures(testsupport::AllocationForm::throwing, allowed, 1);
            try {
                splitTracks(converter.records, converter.subtracks);
            } catch (const std::bad_alloc&) {
                ranOut = true;
            }
            injected = failures.refused() == 1;
        }
        EXPECT_EQ(ranOut, injected) << "the failed allocation " << allowed + 1 << " ends the split";
        EXPECT_EQ(Record::liveCount(), 0) << "after " << allowed << " allocations";
    }
    EXPECT_GT(allowed, 2) << "the split allocates its subtracks";
}

TEST_F(TrackSplitterTest, OverlapLooksAtChordGroupsOnly) {
    readRecords(converter_, {"$  Q:4", noteLine("C4", 4), noteLine(" E4", 8), noteLine("D4", 4)});
    captureStdout([&] { computeTimesAndChords(converter_.records); });
    EXPECT_TRUE(hasOverlap(converter_.records)) << "the chord lasts 8, the next note starts at 4";
    // extractVoice takes the notes out of the list it is given. The chord of C4 and E4 leaves
    // together, and D4 alone remains, with nothing to overlap.
    std::unique_ptr<RecordList> voice = extractVoice(converter_.records);
    EXPECT_EQ(notesOf(*voice).size(), 2u);
    EXPECT_EQ(notesOf(converter_.records).size(), 1u);
    EXPECT_FALSE(hasOverlap(converter_.records));
}

} // namespace
} // namespace vostrel
