#include "EntryWriter.h"

#include "CaseName.h"
#include "EntryBuilders.h"
#include "ExportOptions.h"
#include "GuidoOutputPath.h"
#include "HostDouble.h"
#include "HostRecords.h"
#include "OutputBuffer.h"

#include "testsupport/CapturedFile.h"
#include "testsupport/LineDiff.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace kelvane {
namespace {

using namespace test;

constexpr std::uint32_t defaults = defaultOptions;
constexpr std::uint32_t withDebug = defaultOptions | optDebugInfo;
// Removes one option and leaves the other defaults on, so a difference in the text comes from that
// option alone.
constexpr std::uint32_t withoutBeaming = defaultOptions & ~optBeaming;
constexpr std::uint32_t withoutLyrics = defaultOptions & ~optLyrics;

struct EntryCase {
    const char* name;
    std::uint32_t options;
    std::vector<EntrySpec> entries;
    const char* expected;
    std::int32_t keyCode = 0;
    LyricTexts lyrics = {"0", "12"};
};

// GoogleTest finds this overload by its argument type and shows the case name in messages instead
// of the bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.name;
}

// Writes the entries of one measure as the driver does: a measure start, each entry, the end of
// the measure with beaming, the grace group closed with the sequence, every hold released.
std::string writeMeasure(HostDouble& host, const EntryCase& c) {
    testsupport::CapturedFile file;
    {
        OutputBuffer buffer;
        TextOutput output(file.get(), buffer);
        EntryWriter writer(output, c.options, c.lyrics);
        host.addFrame(1, 1, 0, c.entries);
        void* frame = HostLoadFrame(0, 1, 1, 0, 1, FINALE_INTERFACE_VERSION);
        writer.setKeyCode(c.keyCode);
        writer.startMeasure();
        for (int i = 0; i < frameEntryCount(frame); ++i) {
            writer.writeEntry(frameEntry(frame, i));
        }
        if ((c.options & optBeaming) != 0) {
            writer.endMeasure();
            EXPECT_EQ(buffer.activeHolds(), 0) << "the end of a measure releases what beams held back";
        }
        writer.closeGraceGroup();
        output.releaseHold(-1);
        HostReleaseFrame(frame, FINALE_INTERFACE_VERSION);
        EXPECT_EQ(buffer.activeHolds(), 0);
    }
    return file.contents();
}

class EntryWriting : public ::testing::TestWithParam<EntryCase> {
protected:
    void SetUp() override {
        host.setLyric(FINALE_TAG_LYRIC_FIRST, 90, "la");
        host.setLyric(FINALE_TAG_LYRIC_SECOND, 91, "say \"hi\"");
    }
    void TearDown() override {
        EXPECT_TRUE(host.protocolErrors().empty());
        EXPECT_EQ(OutputBuffer::liveChunks(), 0) << "chunks leaked";
    }
    HostDouble host;
};

TEST_P(EntryWriting, WritesTheExpectedText) {
    const EntryCase& c = GetParam();
    const std::string text = writeMeasure(host, c);
    // The line diff is evaluated only when the comparison fails.
    EXPECT_EQ(text, c.expected) << testsupport::lineDiff(c.expected, text);
    // Each case, as a sequence of its own, must be GUIDO that the engine accepts.
    std::ofstream(guidoOutputPath(std::string("entry-") + c.name), std::ios::binary) << "[ " << text << "]";
}

// A start bit opens a beam group, which lasts until a quarter, a new start bit or the measure's
// end. Whether \beam is written depends on later entries: c with a start bit followed by a quarter
// stays plain "c1/8 ", while a second eighth puts "\beam(" in front of the first. A secondary
// break works backwards too: at the third of four eighths it wraps the first two in an inner
// \beam, opens another for the rest, and the group's end closes both levels.
INSTANTIATE_TEST_SUITE_P(
    Examples, EntryWriting,
    ::testing::Values(
        EntryCase{"Quarter", defaults, {note(1, 0, quarter, pitch('c'))}, "c1/4 "},
        EntryCase{"BeamGroupThenQuarter",
                  defaults,
                  {note(1, 0, eighth, pitch('d'), beamStart), note(2, 512, eighth, pitch('e')),
                   note(3, 1024, quarter, pitch('c'))},
                  "\\beam(d1/8 e1/8 ) c1/4 "},
        EntryCase{"OneNoteGroup",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, quarter, pitch('d'))},
                  "c1/8 d1/4 "},
        EntryCase{"TwoGroupsToTheEndOfTheMeasure",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, eighth, pitch('d')),
                   note(3, 1024, eighth, pitch('e'), beamStart), note(4, 1536, eighth, pitch('f'))},
                  "\\beam(c1/8 d1/8 ) \\beam(e1/8 f1/8 ) "},
        EntryCase{"SecondaryBreak",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, eighth, pitch('d')),
                   note(3, 1024, eighth, pitch('e'), secondaryBreak), note(4, 1536, eighth, pitch('f')),
                   note(5, 2048, quarter, pitch('g'))},
                  "\\beam(\\beam(c1/8 d1/8 ) \\beam(e1/8 f1/8 )) g1/4 "},
        EntryCase{"OneNoteGroupThenGroup",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, eighth, pitch('d'), beamStart),
                   note(3, 1024, eighth, pitch('e')), note(4, 1536, quarter, pitch('f'))},
                  "c1/8 \\beam(d1/8 e1/8 ) f1/4 "},
        EntryCase{"Chord",
                  defaults,
                  {notes(1, 0, half, {pitch('c'), pitch('e'), pitch('g')})},
                  "{c1/2,e1/2,g1/2} "},
        EntryCase{"GraceThenQuarter",
                  defaults,
                  {grace(1, 0, eighth, pitch('d')), note(2, 0, quarter, pitch('c'))},
                  "\\grace(d1/8 ) c1/4 "},
        EntryCase{"Tie",
                  defaults,
                  {note(1, 0, quarter, pitch('c', 1, 0, tieBegin)),
                   note(2, 1024, quarter, pitch('c', 1, 0, tieEnd))},
                  "\\tieBegin:60 c1/4 c1/4 \\tieEnd:60 "},
        EntryCase{"QuarterRest", defaults, {rest(1, 0, quarter)}, "_/4 "}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, EntryWriting,
    ::testing::Values(
        EntryCase{"RestEndsBeamGroup",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, eighth, pitch('d')), rest(3, 1024, eighth),
                   note(4, 1536, eighth, pitch('e'))},
                  "\\beam(c1/8 d1/8 ) _/8 e1/8 "},
        EntryCase{"RestClosesGraceGroup", defaults, {grace(1, 0, eighth, pitch('d')), rest(2, 0, quarter)},
                  "\\grace(d1/8 ) _/4 "},
        EntryCase{"NoNotesLeaveBeamGroupOpen",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), noNotes(2, 512, eighth), note(3, 1024, eighth, pitch('d'))},
                  "\\beam(c1/8 _/8 d1/8 ) "},
        EntryCase{"NoNotesLeaveGraceGroupOpen",
                  defaults,
                  {grace(1, 0, eighth, pitch('d')), noNotes(2, 0, quarter), note(3, 0, quarter, pitch('c'))},
                  "\\grace(d1/8 _/4 ) c1/4 "},
        EntryCase{"OneNoteGroupAtTheEndOfTheMeasure", defaults, {note(1, 0, eighth, pitch('c'), beamStart)}, "c1/8 "},
        EntryCase{"GroupClosedAtTheEndOfTheMeasure",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, eighth, pitch('d'))},
                  "\\beam(c1/8 d1/8 ) "},
        EntryCase{"GroupWithoutStartBitIsNoGroup",
                  defaults,
                  {note(1, 0, eighth, pitch('c')), note(2, 512, eighth, pitch('d'))},
                  "c1/8 d1/8 "},
        EntryCase{"BothTieBitsGiveNoTie", defaults, {note(1, 0, quarter, pitch('c', 1, 0, tieBegin | tieEnd))}, "c1/4 "},
        EntryCase{"ChordNotesCarryTheirOwnTies",
                  defaults,
                  {notes(1, 0, quarter, {pitch('c', 1, 0, tieBegin), pitch('e', 1, 0, tieBegin | tieEnd),
                                         pitch('g', 1, 0, tieEnd)})},
                  "{\\tieBegin:60 c1/4,e1/4,g1/4 \\tieEnd:67} "},
        EntryCase{"GraceDurationFromNotatedValue",
                  defaults,
                  {grace(1, 0, 256, pitch('e')), grace(2, 0, 256, pitch('d')), note(3, 0, quarter, pitch('c'))},
                  "\\grace(e1/16 d1/16 ) c1/4 "},
        EntryCase{"GraceGroupClosedWithTheSequence", defaults, {grace(1, 0, eighth, pitch('d'))}, "\\grace(d1/8 ) "},
        EntryCase{"EntryOfNoDurationIsNoGraceNote",
                  defaults,
                  {grace(1, 0, eighth, pitch('d')), grace(2, 0, 0, pitch('c'))},
                  "\\grace(d1/8 ) c1*0 "},
        EntryCase{"GraceNotesFormingABeamGroup",
                  defaults,
                  {grace(1, 0, eighth, pitch('d'), beamStart), grace(2, 0, eighth, pitch('e')),
                   note(3, 0, quarter, pitch('c'))},
                  "\\beam(\\grace(d1/8 e1/8 ) ) c1/4 "},
        EntryCase{"SecondaryBreakOnTheFirstNote",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart | secondaryBreak), note(2, 512, eighth, pitch('d')),
                   note(3, 1024, quarter, pitch('e'))},
                  "\\beam(\\beam(c1/8 d1/8 )) e1/4 "},
        EntryCase{"SecondaryBreakOnALoneNoteClosedAtTheEndOfTheMeasure",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart | secondaryBreak)},
                  "\\beam(c1/8 )"},
        EntryCase{"ThreeSubGroups",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, eighth, pitch('d')),
                   note(3, 1024, eighth, pitch('e'), secondaryBreak), note(4, 1536, eighth, pitch('f')),
                   note(5, 2048, eighth, pitch('g'), secondaryBreak), note(6, 2560, eighth, pitch('a')),
                   note(7, 3072, quarter, pitch('b'))},
                  "\\beam(\\beam(c1/8 d1/8 ) \\beam(e1/8 f1/8 ) \\beam(g1/8 a1/8 )) b1/4 "},
        EntryCase{"SubGroupOpenAtTheEndOfTheMeasure",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, eighth, pitch('d')),
                   note(3, 1024, eighth, pitch('e'), secondaryBreak), note(4, 1536, eighth, pitch('f'))},
                  "\\beam(\\beam(c1/8 d1/8 ) \\beam(e1/8 f1/8 )) "},
        EntryCase{"SecondaryBreakWithoutGroupIsIgnored",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), secondaryBreak), note(2, 512, quarter, pitch('d'))},
                  "c1/8 d1/4 "},
        EntryCase{"TripletEighths",
                  defaults,
                  {[] {
                       EntrySpec e = note(1, 0, eighth, pitch('c'), beamStart);
                       e.actdur = 341;
                       return e;
                   }(),
                   [] {
                       EntrySpec e = note(2, 341, eighth, pitch('d'));
                       e.actdur = 341;
                       return e;
                   }()},
                  "\\beam(c1/12 d1/12 ) "},
        EntryCase{"StepBelowTheTonicIsSigned", defaults, {note(1, 0, quarter, pitch('b', 0))}, "b0/4 "},
        EntryCase{"NegativeNoteCountWritesNoNote",
                  defaults,
                  {[] {
                       EntrySpec e = note(1, 0, quarter, pitch('c'));
                       e.numNotesOverride = -2;
                       return e;
                   }()},
                  ""},
        EntryCase{"KeyOfTheMeasureReachesThePitch", defaults, {note(1, 0, quarter, NoteSpec{6, 78})}, "f#2/4 ", 1},
        EntryCase{"WithoutBeamingNoGroups",
                  withoutBeaming,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, eighth, pitch('d'))},
                  "c1/8 d1/8 "},
        EntryCase{"Lyric", defaults, {note(90, 0, quarter, pitch('c'), hasLyric)},
                  "\\lyrics<\"la\", dy=0hs, fsize=12pt>( c1/4 ) "},
        EntryCase{"LyricWithTheTextsGiven",
                  defaults,
                  {note(90, 0, quarter, pitch('c'), hasLyric)},
                  "\\lyrics<\"la\", dy=-2.5hs, fsize=14pt>( c1/4 ) ",
                  0,
                  {"-2.5", "14"}},
        EntryCase{"LyricWithQuotes", defaults, {note(91, 0, quarter, pitch('c'), hasLyric)},
                  "\\lyrics<\"say \\\"hi\\\"\", dy=0hs, fsize=12pt>( c1/4 ) "},
        EntryCase{"LyricOnARest", defaults, {rest(90, 0, quarter, hasLyric)},
                  "\\lyrics<\"la\", dy=0hs, fsize=12pt>( _/4 ) "},
        EntryCase{"LyricOnAnEntryWithoutNotes", defaults, {noNotes(90, 0, quarter, hasLyric)},
                  "\\lyrics<\"la\", dy=0hs, fsize=12pt>( _/4 ) "},
        EntryCase{"LyricInsideBeamGroup",
                  defaults,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(90, 512, eighth, pitch('d'), hasLyric)},
                  "\\beam(c1/8 \\lyrics<\"la\", dy=0hs, fsize=12pt>( d1/8 ) ) "},
        EntryCase{"UnknownLyric", defaults, {note(92, 0, quarter, pitch('c'), hasLyric)},
                  " (* unknown lyrictype*) \\lyrics<\"\">( c1/4 ) "},
        EntryCase{"LyricsOptionOff", withoutLyrics, {note(90, 0, quarter, pitch('c'), hasLyric)}, "c1/4 "},
        EntryCase{"LyricBitWithoutLyricsOption", withoutLyrics, {rest(90, 0, quarter, hasLyric)}, "_/4 "},
        EntryCase{"DebugComments",
                  withDebug,
                  {[] {
                       EntrySpec e = note(1, 0, quarter, NoteSpec{0, 60, 0, -1, 7});
                       e.xef = 0xBEEF;
                       return e;
                   }()},
                  "\r\n(* EXENTRY: dura 1024 ef 40000000 xef BEEF numNotes 1 elldur 0 actdur 1024 *) "
                  "\r\n(* EXNOTE: tcd 0 alteration -1 noteID 7 flag 0 *) c1/4 "},
        EntryCase{"DebugCommentsOfAChord",
                  withDebug,
                  {notes(1, 2048, half, {pitch('c', 1, 0, tieBegin), pitch('e')}, beamStart)},
                  "\r\n(* EXENTRY: dura 2048 ef 40000800 xef 0 numNotes 2 elldur 2048 actdur 2048 *) {"
                  "\r\n(* EXNOTE: tcd 0 alteration 0 noteID 0 flag 40000000 *) \\tieBegin:60 c1/2,"
                  "\r\n(* EXNOTE: tcd 2 alteration 0 noteID 0 flag 0 *) e1/2} "},
        EntryCase{"DebugCommentOfAnEntryWithoutNotes",
                  withDebug,
                  {[] {
                       EntrySpec e = noNotes(1, -5, quarter);
                       e.ef = 0x80000000u;
                       return e;
                   }()},
                  "\r\n(* EXENTRY: dura 1024 ef 80000000 xef 0 numNotes 0 elldur -5 actdur 1024 *) _/4 "},
        EntryCase{"AtMostTwelveNotes",
                  defaults,
                  {[] {
                       EntrySpec e = notes(1, 0, 4096, {});
                       for (int i = 0; i < 12; ++i) {
                           e.notes.push_back(pitch("cdefgab"[i % 7], 1 + i / 7));
                       }
                       e.numNotesOverride = 400;
                       return e;
                   }()},
                  "{c1*1,d1*1,e1*1,f1*1,g1*1,a1*1,b1*1,c2*1,d2*1,e2*1,f2*1,g2*1} "}),
    CaseName());

// Entries under a tuplet definition of the host: the exact lengths where the rounded host units
// give no triplet or quintuplet, the lengths of the plain rules where they do.
TEST(EntryWriterTuplets, DefinitionsGiveTheExactLengths) {
    constexpr std::uint32_t tuplet = FINALE_EF_TUPLET_START;
    struct Case {
        const char* name;
        std::vector<EntrySpec> entries;
        std::vector<std::array<int, 4>> definitions; // entry number, actual, normal, span
        const char* expected;
    };
    const auto played = [](EntrySpec entry, int actdur) {
        entry.actdur = actdur;
        return entry;
    };
    const Case cases[] = {
        {"SeptupletOfQuartersInTheTimeOfThree",
         {played(note(1, 0, quarter, pitch('c'), tuplet), 439),
          played(note(2, 439, quarter, pitch('d')), 439), played(rest(3, 878, quarter), 438),
          played(note(4, 1316, quarter, pitch('e')), 439)},
         {{1, 7, 3, 7 * quarter}},
         "c1*3/28 d1*3/28 _*3/28 e1*3/28 "},
        {"TripletKeepsItsOwnText",
         {played(note(1, 0, 1536, pitch('c'), tuplet), 1024), played(note(2, 1024, 1536, pitch('d')), 1024)},
         {{1, 3, 2, 2 * 1536}},
         "c1*3/12 d1*3/12 "},
        {"DefinitionEndsWithItsSpan",
         {played(note(1, 0, eighth, pitch('c'), tuplet), 219), played(note(2, 219, eighth, pitch('d')), 219),
          played(note(3, 438, eighth, pitch('e')), 219)},
         {{1, 7, 3, 2 * eighth}},
         "c1*3/56 d1*3/56 e1*219/4096 "},
        {"GraceNotesStayOutside",
         {played(note(1, 0, quarter, pitch('c'), tuplet), 439), grace(2, 439, eighth, pitch('e'), tuplet),
          played(note(3, 439, quarter, pitch('d')), 439)},
         {{1, 7, 3, 2 * quarter}, {2, 5, 4, eighth}},
         "c1*3/28 \\grace(e1/8 ) d1*3/28 "},
        {"UnusableDefinitionIsIgnored",
         {played(note(1, 0, quarter, pitch('c'), tuplet), 439)},
         {{1, 0, 3, quarter}},
         "c1*439/4096 "},
    };
    for (const Case& c : cases) {
        HostDouble host;
        for (const auto& [number, actual, normal, span] : c.definitions) {
            host.setTuplet(number, actual, normal, span);
        }
        const std::string text = writeMeasure(host, EntryCase{c.name, withoutBeaming, c.entries, ""});
        EXPECT_EQ(text, c.expected) << c.name;
        EXPECT_TRUE(host.protocolErrors().empty()) << c.name;
        std::ofstream(guidoOutputPath(std::string("entry-tuplet-") + c.name), std::ios::binary)
            << "[ " << text << "]";
    }
}

TEST(EntryWriterCalls, LyricIsLookedUpBeforeThePitches) {
    HostDouble host;
    host.setLyric(FINALE_TAG_LYRIC_FIRST, 90, "la");
    const EntryCase c{"", defaults, {notes(90, 0, half, {pitch('c'), pitch('e')}, hasLyric)}, ""};
    writeMeasure(host, c);
    const std::vector<std::string> expected = {
        "HostLoadFrame(0,1,1,0,1)",
        "HostLoadRecord(edve,90)",
        "HostLoadText(edve,1,-1)",
        "HostNotePitch(entry 90 note 0,key 0)",
        "HostNotePitch(entry 90 note 1,key 0)",
        "HostReleaseFrame(1,1,0)",
    };
    EXPECT_EQ(host.calls(), expected);
}

TEST(EntryWriterCalls, EntryWithoutLyricBitAsksForNoLyric) {
    HostDouble host;
    host.setLyric(FINALE_TAG_LYRIC_FIRST, 90, "la");
    const std::string text =
        writeMeasure(host, EntryCase{"", defaults, {note(90, 0, quarter, pitch('c'))}, ""});
    EXPECT_EQ(text, "c1/4 ");
    EXPECT_TRUE(host.callsOf("HostLoadRecord").empty());
    EXPECT_TRUE(host.callsOf("HostLoadText").empty());
}

TEST(EntryWriterCalls, EntryWithoutNotesAsksForNoPitch) {
    HostDouble host;
    writeMeasure(host, EntryCase{"", defaults, {noNotes(1, 0, quarter)}, ""});
    EXPECT_TRUE(host.callsOf("HostNotePitch").empty());
}

} // namespace
} // namespace kelvane
