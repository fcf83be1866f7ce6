#include "ConversionPasses.h"
#include "Options.h"
#include "TestSupport.h"
#include "TimePass.h"
#include "TrackSplitter.h"

namespace vostrel {
namespace {

using namespace test;

// Reads, times and splits the lines, runs the conversion passes and returns what they printed.
std::string convertInto(Converter& converter, const std::vector<std::string>& lines) {
    readRecords(converter, lines);
    // What timing and splitting print is dropped, so an expected empty string speaks for the
    // conversion passes alone.
    captureStdout([&] {
        computeTimesAndChords(converter.records);
        splitTracks(converter.records, converter.subtracks);
    });
    return captureStdout([&] { convertSubtracks(converter.subtracks); });
}

class ConversionPassesTest : public VostrelTest {
protected:
    std::string convert(const std::vector<std::string>& lines) { return convertInto(converter_, lines); }

    std::vector<NoteRecord*> notes(int subtrack = 0) { return notesOf(converter_.subtracks.at(subtrack)); }

    Converter converter_;
};

// An eighth note with its beam codes (columns 26 on) and notations (columns 32 on).
std::string eighth(const std::string& pitch, const std::string& beams, const std::string& notations = "") {
    // Q:4 gives a quarter note a duration of 4, so 2 is an eighth.
    return noteLine(pitch, 2, {{17, "e"}, {26, beams}, {32, notations}});
}

// The tie mark stands in column 9.
std::string tied(const std::string& pitch) {
    return noteLine(pitch, 4, {{9, "-"}});
}

TEST_F(ConversionPassesTest, ATieRunsToTheNextNoteOfTheSamePitchWithoutATieMark) {
    // The middle note continues the tie, so it gets neither a begin nor an end: one id, 1, spans
    // all three notes. Ids start at 1, and 0 means none.
    EXPECT_EQ(convert({"$  Q:4", tied("F#4"), tied("F#4"), noteLine("F#4", 4)}), "");
    const std::vector<NoteRecord*> n = notes();
    EXPECT_EQ(n[0]->tieBeginId(), 1);
    EXPECT_EQ(n[0]->tieEndId(), 0);
    EXPECT_EQ(n[1]->tieBeginId(), 0);
    EXPECT_EQ(n[1]->tieEndId(), 0);
    EXPECT_EQ(n[2]->tieBeginId(), 0);
    EXPECT_EQ(n[2]->tieEndId(), 1);
}

TEST_F(ConversionPassesTest, TiesMatchSpellingsNotSoundsAndMayStayOpen) {
    // F#4 and Gf4 sound the same but are spelled differently, so the tie from the first note finds
    // no end. It keeps its id, and no warning is printed. The last note's tie mark stands among
    // the notations in column 32.
    EXPECT_EQ(convert({"$  Q:4", tied("F#4"), noteLine("Gf4", 4), noteLine("A4", 4, {{32, "-"}})}), "");
    const std::vector<NoteRecord*> n = notes();
    EXPECT_EQ(n[0]->tieBeginId(), 1);
    EXPECT_EQ(n[1]->tieEndId(), 0);
    EXPECT_EQ(n[2]->tieBeginId(), 2) << "a notation tie on the last note keeps its begin";
}

TEST_F(ConversionPassesTest, TieAndSlurIdsAreUniqueInTheDocument) {
    // Column 15 holds the track, which puts the first four notes and the last two into separate
    // subtracks.
    EXPECT_EQ(convert({"$  Q:4", noteLine("C4", 4, {{9, "-"}, {15, "1"}, {32, "("}}),
                       noteLine("C4", 4, {{15, "1"}}), noteLine("D4", 4, {{9, "-"}, {15, "1"}}),
                       noteLine("D4", 4, {{15, "1"}, {32, ")"}}), noteLine("E4", 4, {{9, "-"}, {15, "2"}}),
                       noteLine("E4", 4, {{15, "2"}})}),
              "");
    const std::vector<NoteRecord*> first = notes(0);
    // Ids are handed out subtrack by subtrack, ties before slurs: the first subtrack's ties take 1
    // and 2 and its slur 3, so the next subtrack's tie gets 4.
    EXPECT_EQ(first[0]->tieBeginId(), 1);
    EXPECT_EQ(first[2]->tieBeginId(), 2);
    EXPECT_EQ(first[0]->slurId(0), 3);
    EXPECT_EQ(first[3]->slurId(0), 3);
    EXPECT_EQ(notes(1)[0]->tieBeginId(), 4);
}

TEST_F(ConversionPassesTest, SlurFaultsAreWarnedAndWriteNothing) {
    EXPECT_EQ(convert({"$  Q:4", noteLine("C4", 4, {{32, ")"}}), noteLine("D4", 4, {{32, "("}}),
                       noteLine("E4", 4)}),
              "WARNING near line 13:slur not open\nWARNING near line 14:slur not closed\n");
    const std::vector<NoteRecord*> n = notes();
    EXPECT_EQ(n[0]->slurId(0), 0);
    EXPECT_EQ(n[1]->slurId(0), 0) << "an unclosed slur loses its begin";
}

TEST_F(ConversionPassesTest, SlursInDifferentSlotsCloseIndependently) {
    // Round brackets use slot 0 and square brackets slot 1. The slurs overlap, C4 to E4 and D4 to
    // F4, yet each end finds the begin in its own slot.
    EXPECT_EQ(convert({"$  Q:4", noteLine("C4", 4, {{32, "("}}), noteLine("D4", 4, {{32, "["}}),
                       noteLine("E4", 4, {{32, ")"}}), noteLine("F4", 4, {{32, "]"}})}),
              "");
    const std::vector<NoteRecord*> n = notes();
    EXPECT_EQ(n[0]->slurId(0), 1);
    EXPECT_EQ(n[1]->slurId(1), 2);
    EXPECT_EQ(n[2]->slurId(0), 1);
    EXPECT_EQ(n[3]->slurId(1), 2);
}

TEST_F(ConversionPassesTest, ASlurBegunWhileOpenIsDroppedEvenWhenTheNoteAlsoEndsIt) {
    // The slur from C4 is still open at D4, so D4's begin is dropped with a warning, but its end
    // still counts and closes slur 1.
    EXPECT_EQ(convert({"$  Q:4", noteLine("C4", 4, {{32, "("}}), noteLine("D4", 4, {{32, "()"}}),
                       noteLine("E4", 4)}),
              "WARNING near line 14:slur already open\n");
    const std::vector<NoteRecord*> n = notes();
    EXPECT_EQ(n[1]->slurId(0), 1);
    EXPECT_FALSE(n[1]->slurBegin(0)) << "no second begin tag for the open slur";
    EXPECT_TRUE(n[1]->slurEnd(0));
}

TEST_F(ConversionPassesTest, ASlurMayBeginAndEndOnOneNote) {
    // With no slur open, the same "()" is valid and makes a slur of its own.
    EXPECT_EQ(convert({"$  Q:4", noteLine("C4", 4, {{32, "()"}})}), "");
    EXPECT_EQ(notes()[0]->slurId(0), 1);
    EXPECT_TRUE(notes()[0]->slurBegin(0));
}

TEST_F(ConversionPassesTest, GraceAndCueGroups) {
    const std::string grace = noteLine("gC4", -1, {{8, "6"}});
    const std::string cue = noteLine("cD4", -1, {{8, "0"}, {17, "q"}});
    convert({"$  Q:4", grace, noteLine("E4", 4), grace, grace, grace, noteLine("E4", 4), cue, "measure 2",
             cue, grace});
    const std::vector<NoteRecord*> n = notes();
    ASSERT_EQ(n.size(), 9u);
    // The last grace note forms a group of its own, closed at the end of the subtrack.
    const int graceStates[] = {groupSingle, 0, groupBegin, groupPart, groupEnd, 0, 0, 0, groupSingle};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(n[i]->graceState(), graceStates[i]) << i;
    EXPECT_EQ(n[6]->cueState(), groupBegin);
    EXPECT_EQ(n[7]->cueState(), groupEnd) << "a measure record does not break a cue group";
}

TEST_F(ConversionPassesTest, BeamDeltas) {
    struct Case {
        const char* name;
        std::vector<std::string> beams;
        std::vector<int> deltas;
        const char* log;
    };
    // A delta is the number of beams begun minus those ended at a note: "=[" continues one and
    // begins another, giving 1. The deltas of each case add up to 0, because an end without a
    // begin is ignored and an open beam is closed at the last note, as in 1, -1.
    const Case cases[] = {
        {"nested sixteenths", {"[[", "==", "]]"}, {2, 0, -2}, ""},
        {"eighth and two sixteenths", {"[", "=[", "]]"}, {1, 1, -2}, ""},
        {"end without begin", {"]", ""}, {0, 0}, "WARNING near line 13:inconsistent beming\n"},
        {"never closed", {"[", "="}, {1, -1}, "WARNING near line 14:inconsistent beming\n"},
    };
    for (const Case& c : cases) {
        // A Converter for each case keeps the records and subtracks of the previous one out of the
        // result.
        Converter converter;
        std::vector<std::string> lines{"$  Q:4"};
        for (const std::string& beams : c.beams)
            lines.push_back(eighth("C4", beams));
        const std::string log = convertInto(converter, lines);
        std::vector<int> deltas;
        for (const NoteRecord* note : notesOf(converter.subtracks.at(0)))
            deltas.push_back(note->beamDelta());
        EXPECT_EQ(deltas, c.deltas) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
    }
}

// The beam codes of a chord stand on its first note only.
TEST_F(ConversionPassesTest, FurtherChordTonesTakeNoPartInBeams) {
    // The blank before G4 marks it as a further tone of the chord begun by D4. The deltas 1, 0 and
    // -1 therefore fall on the D4 notes at indexes 0, 2 and 4.
    EXPECT_EQ(convert({"$  Q:4", eighth("D4", "["), noteLine(" G4", 2, {{17, "e"}}), eighth("D4", "="),
                       noteLine(" G4", 2, {{17, "e"}}), eighth("D4", "]"), noteLine(" G4", 2, {{17, "e"}})}),
              "");
    std::vector<int> deltas;
    for (const NoteRecord* note : notes())
        deltas.push_back(note->beamDelta());
    // The extra parentheses are needed: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(deltas, (std::vector<int>{1, 0, 0, 0, -1, 0}));
}

TEST_F(ConversionPassesTest, AnOpenBeamIsClosedAtTheLastNoteThatTakesPart) {
    EXPECT_EQ(convert({"$  Q:4", eighth("D4", "["), eighth("E4", "="), noteLine(" G4", 2, {{17, "e"}})}),
              "WARNING near line 14:inconsistent beming\n");
    std::vector<int> deltas;
    for (const NoteRecord* note : notes())
        deltas.push_back(note->beamDelta());
    EXPECT_EQ(deltas, (std::vector<int>{1, -1, 0}));
}

TEST_F(ConversionPassesTest, NoBeamCodesNoWarningsWithAutomaticBeams) {
    options.beamMode = BeamMode::automatic;
    EXPECT_EQ(convert({"$  Q:4", eighth("D4", "["), eighth("E4", "=")}), "");
    for (const NoteRecord* note : notes())
        EXPECT_EQ(note->beamDelta(), 0);
}

} // namespace
} // namespace vostrel
