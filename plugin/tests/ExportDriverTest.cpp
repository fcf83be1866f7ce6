#include "ExportDriver.h"

#include "EntryBuilders.h"
#include "ExportOptions.h"
#include "GuidoOutputPath.h"
#include "HostDouble.h"
#include "OutputBuffer.h"
#include "PendingEntries.h"
#include "PluginInfo.h"
#include "kelvane/RecordFields.h"

#include "testsupport/AllocationFailures.h"
#include "testsupport/LineDiff.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace kelvane {
namespace {

using namespace test;
using testsupport::AllocationFailures;
using testsupport::AllocationForm;

// The region of the tests unless they say otherwise: staff 1, measures 1 to 4, whole measures.
struct RegionSpec : RegionFields {
    // The value 7 has no part in the expected text, but comes back as the first argument of
    // HostLoadFrame in the call log. The end position is the largest signed 32-bit value, so the
    // last measure is never cut short; a test that wants a cut sets its own.
    RegionSpec() {
        frameArgument = 7;
        firstStaff = 1;
        firstMeasure = 1;
        lastStaff = 1;
        lastMeasure = 4;
        endPosition = 0x7FFFFFFF;
    }
};

// Gives the region as the raw block that exportDocument takes, so the tests also cover how its
// fields are read from bytes.
std::vector<unsigned char> regionBytes(const RegionSpec& r) {
    std::vector<unsigned char> bytes(FINALE_REGION_SIZE, 0);
    // A nonzero pattern in this field of the zeroed block keeps an accidental read of it from
    // passing as a plain zero.
    writeInt16(bytes.data(), FINALE_REGION_UNUSED, 0x5A5A);
    writeRegion(bytes.data(), r);
    return bytes;
}

// Staff 1, measures 1 and 2 in 4/4, 3 and 4 in 3/4, C major; layers 1 to 3 empty.
void addExampleScore(HostDouble& host) {
    host.setMeasureSpec(1, 4, 1024);
    host.setMeasureSpec(2, 4, 1024);
    host.setMeasureSpec(3, 3, 1024);
    host.setMeasureSpec(4, 3, 1024);
    host.addFrame(1, 1, 0,
                  {note(1, 0, quarter, pitch('c')), note(2, 1024, eighth, pitch('d'), beamStart),
                   note(3, 1536, eighth, pitch('e')),
                   notes(4, 2048, half, {pitch('c'), pitch('e'), pitch('g')})});
    host.addFrame(1, 2, 0,
                  {grace(5, 0, eighth, pitch('d')), note(6, 0, quarter, pitch('c', 1, 0, tieBegin)),
                   note(7, 1024, quarter, pitch('c', 1, 0, tieEnd))});
    host.addFrame(1, 4, 0, {note(8, 0, 3072, pitch('c'))});
}

// The example score with a whole note in measure 1 of staff 2.
void addTwoStaffScore(HostDouble& host) {
    addExampleScore(host);
    host.addFrame(2, 1, 0, {note(20, 0, 4096, pitch('c'))});
}

// Pads to column 59 before the closing mark, so the line is 61 characters wide like the first
// header line. The padding is an unsigned subtraction: with the 28 characters of the opening text,
// the address may have at most 31, or the count would wrap to a huge number.
std::string webSiteLine() {
    std::string line = std::string("(* For more information see ") + webAddress;
    line.append(59 - line.size(), ' ');
    return line + "*)\r\n";
}

// The comment lines and the blank line that open a file when optComments is set. The debug option
// puts a further line before the blank one, so that test builds its header itself.
std::string header() {
    return "(* Created by Export to GUIDO Music Notation plugin, v 0.9 *)\r\n" + webSiteLine() + "\r\n";
}

const std::string exampleBody =
    "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1/4 \\beam(d1/8 e1/8 ) "
    "{c1/2,e1/2,g1/2} | \\grace(d1/8 ) \\tieBegin:60 c1/4 c1/4 \\tieEnd:60 _/2 | "
    "\\meter<\"3/4\"> _*3/4 | \r\n"
    "(* M.4 *) c1*3/4 ]}";

class ExportDriverTest : public ::testing::Test {
protected:
    // exportOptions is global and outlives a test, so it is reset here; otherwise the option word,
    // lyric texts or remembered options of one test would change the output of the next.
    void SetUp() override { exportOptions = ExportOptions{}; }

    void TearDown() override {
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(host.protocolErrors().empty()) << host.protocolErrors().front();
        EXPECT_EQ(host.framesOnLoan(), 0) << "every loaded frame is released";
        EXPECT_EQ(outputBuffer.activeHolds(), 0);
        EXPECT_EQ(OutputBuffer::liveChunks(), 0) << "output chunks leaked";
        EXPECT_EQ(livePendingEntries(), 0) << "pending entries leaked";
    }

    // Exports the region into a GUIDO file named after the test and returns its bytes.
    std::string exportRegion(const RegionSpec& region = {}) {
        // The test name keeps the files of different tests apart. Two exports in one test go to
        // the same file, so the caller must keep the first text before it exports again.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        return exportRegionTo(guidoOutputPath("driver-" + name), region);
    }

    std::string exportRegionTo(const std::string& path, const RegionSpec& region = {}) {
        const std::vector<unsigned char> bytes = regionBytes(region);
        exportDocument(owner, bytes.data(), path.c_str());
        return testsupport::readFile(path);
    }

    void expectText(const std::string& expected, const std::string& actual) {
        EXPECT_EQ(actual, expected) << testsupport::lineDiff(expected, actual);
    }

    HWND owner = HostDouble::ownerWindow();
    HostDouble host;
};

TEST_F(ExportDriverTest, ExampleFileByteForByte) {
    addExampleScore(host);
    const std::string file = exportRegion();
    expectText(header() + exampleBody, file);
    // The second run starts with whatever the first left in the shared options and output buffer,
    // so a leftover would show up as a difference.
    EXPECT_EQ(exportRegion(), file) << "a second export writes the same bytes";
    EXPECT_EQ(exportOptions.remembered, defaultOptions);
}

TEST_F(ExportDriverTest, WebSiteLineIsSixtyOneCharactersWide) {
    const std::string line = webSiteLine();
    ASSERT_EQ(line.size(), 61u + 2u);
    EXPECT_EQ(line.compare(0, 28, "(* For more information see "), 0);
    EXPECT_EQ(line.compare(28, std::strlen(webAddress), webAddress), 0);
    EXPECT_EQ(line.find_first_not_of(' ', 28 + std::strlen(webAddress)), 59u)
        << "at least one blank, then *)";
    EXPECT_EQ(line.substr(59), "*)\r\n");
    addExampleScore(host);
    const std::string file = exportRegion();
    // The line is also looked up in a real file: it must begin right after the first line break,
    // just behind the creation line.
    EXPECT_EQ(file.substr(file.find("\r\n") + 2, line.size()), line);
}

TEST_F(ExportDriverTest, HostCallsFollowTheWalk) {
    addExampleScore(host);
    exportRegion();
    const std::vector<std::string>& calls = host.calls();
    const std::vector<std::string> firstMeasure = {
        "HostLoadRecord(SOMS,1)",
        "HostLoadFrame(7,1,1,0,1)",
        "HostStaffContext(1,0)",
        "HostKeyOfMeasure(1,staff 1,1,0)",
        "HostNotePitch(entry 1 note 0,key 0)",
        "HostStaffContext(1,0)",
        "HostKeyOfMeasure(1,staff 1,1,0)",
        "HostNotePitch(entry 2 note 0,key 0)",
        "HostStaffContext(1,0)",
        "HostKeyOfMeasure(1,staff 1,1,0)",
        "HostNotePitch(entry 3 note 0,key 0)",
        "HostStaffContext(1,0)",
        "HostKeyOfMeasure(1,staff 1,1,0)",
        "HostNotePitch(entry 4 note 0,key 0)",
        "HostNotePitch(entry 4 note 1,key 0)",
        "HostNotePitch(entry 4 note 2,key 0)",
        "HostReleaseFrame(1,1,0)",
    };
    ASSERT_GE(calls.size(), firstMeasure.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + firstMeasure.size()), firstMeasure);

    std::vector<std::string> skeleton;
    std::vector<std::string> expectedSkeleton;
    for (const std::string& call : calls) {
        if (call.rfind("HostLoadRecord", 0) == 0 || call.rfind("HostLoadFrame", 0) == 0 ||
            call.rfind("HostReleaseFrame", 0) == 0) {
            skeleton.push_back(call);
        }
    }
    for (int layer = 0; layer < 4; ++layer) {
        for (int measure = 1; measure <= 4; ++measure) {
            const std::string where = "1," + std::to_string(measure) + "," + std::to_string(layer);
            expectedSkeleton.push_back("HostLoadRecord(SOMS," + std::to_string(measure) + ")");
            expectedSkeleton.push_back("HostLoadFrame(7," + where + ",1)");
            const bool hasFrame = layer == 0 && measure != 3;
            expectedSkeleton.push_back(hasFrame ? "HostReleaseFrame(" + where + ")"
                                                : "HostReleaseFrame(null)");
        }
    }
    EXPECT_EQ(skeleton, expectedSkeleton);
    EXPECT_EQ(host.callsOf("HostKeyOfMeasure").size(), 8u + 1u)
        << "one key lookup per entry taken, and one for measure 3, where the open sequence has none";
}

TEST_F(ExportDriverTest, DefaultOptionsWithTwoStaves) {
    addTwoStaffScore(host);
    RegionSpec region;
    region.lastStaff = 2;
    expectText(header() + exampleBody.substr(0, exampleBody.size() - 1) +
                   ",\r\n\r\n[ \\staff<2> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1*1 | _*4/4 | "
                   "\\meter<\"3/4\"> _*3/4 | \r\n(* M.4 *) _*3/4 ]}",
               exportRegion(region));
}

TEST_F(ExportDriverTest, AllOptionsOff) {
    addTwoStaffScore(host);
    // With only this flag set, the header, bar lines, beams, staff tags and line breaks go. Key,
    // meter, grace groups and ties stay, as does the single line break between sequences.
    exportOptions.word = optAccepted;
    RegionSpec region;
    region.lastStaff = 2;
    expectText(
        "{[ \\key<\"C\"> \\meter<\"4/4\"> c1/4 d1/8 e1/8 {c1/2,e1/2,g1/2} \\grace(d1/8 ) \\tieBegin:60 c1/4 "
        "c1/4 \\tieEnd:60 _/2 \\meter<\"3/4\"> _*3/4 c1*3/4 ],\r\n"
        "[ \\key<\"C\"> \\meter<\"4/4\"> c1*1 _*4/4 \\meter<\"3/4\"> _*3/4 _*3/4 ]}",
        exportRegion(region));
    EXPECT_EQ(exportOptions.remembered, optAccepted);
}

TEST_F(ExportDriverTest, LineBreaksAndCommentsOff) {
    addTwoStaffScore(host);
    exportOptions.word = defaultOptions & ~(optLineBreaks | optComments);
    RegionSpec region;
    region.lastStaff = 2;
    expectText(
        "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1/4 \\beam(d1/8 e1/8 ) {c1/2,e1/2,g1/2} | "
        "\\grace(d1/8 ) \\tieBegin:60 c1/4 c1/4 \\tieEnd:60 _/2 | \\meter<\"3/4\"> _*3/4 | c1*3/4 ],\r\n"
        "[ \\staff<2> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1*1 | _*4/4 | \\meter<\"3/4\"> _*3/4 | _*3/4 "
        "]}",
        exportRegion(region));
}

TEST_F(ExportDriverTest, CommentsAndLineBreaksAreSeparateOptions) {
    addTwoStaffScore(host);
    RegionSpec region;
    region.lastStaff = 2;
    exportOptions.word = defaultOptions & ~optLineBreaks;
    expectText(header() + "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1/4 \\beam(d1/8 e1/8 ) "
                          "{c1/2,e1/2,g1/2} | "
                          "\\grace(d1/8 ) \\tieBegin:60 c1/4 c1/4 \\tieEnd:60 _/2 | \\meter<\"3/4\"> _*3/4 | "
                          "(* M.4 *) c1*3/4 ],\r\n"
                          "[ \\staff<2> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1*1 | _*4/4 | "
                          "\\meter<\"3/4\"> _*3/4 | (* M.4 *) "
                          "_*3/4 ]}",
               exportRegion(region));
    exportOptions.word = defaultOptions & ~optComments;
    expectText(
        "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1/4 \\beam(d1/8 e1/8 ) {c1/2,e1/2,g1/2} | "
        "\\grace(d1/8 ) \\tieBegin:60 c1/4 c1/4 \\tieEnd:60 _/2 | \\meter<\"3/4\"> _*3/4 | \r\nc1*3/4 "
        "],\r\n\r\n"
        "[ \\staff<2> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1*1 | _*4/4 | \\meter<\"3/4\"> _*3/4 | "
        "\r\n_*3/4 ]}",
        exportRegion(region));
}

TEST_F(ExportDriverTest, DebugInfoOn) {
    addTwoStaffScore(host);
    exportOptions.word = defaultOptions | optDebugInfo;
    RegionSpec region;
    region.lastStaff = 2;
    const std::string expected =
        "(* Created by Export to GUIDO Music Notation plugin, v 0.9 *)\r\n" + webSiteLine() +
        "(* Option code for export is: 127                           *)\r\n"
        "\r\n"
        "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> "
        "\r\n(* EXENTRY: dura 1024 ef 40000000 xef 0 numNotes 1 elldur 0 actdur 1024 *) "
        "\r\n(* EXNOTE: tcd 0 alteration 0 noteID 0 flag 0 *) c1/4 "
        "\r\n(* EXENTRY: dura 512 ef 40000800 xef 0 numNotes 1 elldur 1024 actdur 512 *) \\beam("
        "\r\n(* EXNOTE: tcd 1 alteration 0 noteID 0 flag 0 *) d1/8 "
        "\r\n(* EXENTRY: dura 512 ef 40000000 xef 0 numNotes 1 elldur 1536 actdur 512 *) "
        "\r\n(* EXNOTE: tcd 2 alteration 0 noteID 0 flag 0 *) e1/8 "
        "\r\n(* EXENTRY: dura 2048 ef 40000000 xef 0 numNotes 3 elldur 2048 actdur 2048 *) ) {"
        "\r\n(* EXNOTE: tcd 0 alteration 0 noteID 0 flag 0 *) c1/2,"
        "\r\n(* EXNOTE: tcd 2 alteration 0 noteID 0 flag 0 *) e1/2,"
        "\r\n(* EXNOTE: tcd 4 alteration 0 noteID 0 flag 0 *) g1/2} | "
        "\r\n(* EXENTRY: dura 512 ef 40000000 xef 0 numNotes 1 elldur 0 actdur 0 *) \\grace("
        "\r\n(* EXNOTE: tcd 1 alteration 0 noteID 0 flag 0 *) d1/8 "
        "\r\n(* EXENTRY: dura 1024 ef 40000000 xef 0 numNotes 1 elldur 0 actdur 1024 *) ) "
        "\r\n(* EXNOTE: tcd 0 alteration 0 noteID 0 flag 40000000 *) \\tieBegin:60 c1/4 "
        "\r\n(* EXENTRY: dura 1024 ef 40000000 xef 0 numNotes 1 elldur 1024 actdur 1024 *) "
        "\r\n(* EXNOTE: tcd 0 alteration 0 noteID 0 flag 20000000 *) c1/4 \\tieEnd:60 _/2 | "
        "\\meter<\"3/4\"> _*3/4 | \r\n(* M.4 *) "
        "\r\n(* EXENTRY: dura 3072 ef 40000000 xef 0 numNotes 1 elldur 0 actdur 3072 *) "
        "\r\n(* EXNOTE: tcd 0 alteration 0 noteID 0 flag 0 *) c1*3/4 ],\r\n\r\n"
        "[ \\staff<2> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> "
        "\r\n(* EXENTRY: dura 4096 ef 40000000 xef 0 numNotes 1 elldur 0 actdur 4096 *) "
        "\r\n(* EXNOTE: tcd 0 alteration 0 noteID 0 flag 0 *) c1*1 | _*4/4 | \\meter<\"3/4\"> _*3/4 | "
        "\r\n(* M.4 *) _*3/4 ]}";
    expectText(expected, exportRegion(region));
}

TEST_F(ExportDriverTest, FirstStaffAfterLastStaffGivesAnEmptySegment) {
    addExampleScore(host);
    RegionSpec region;
    // The last staff stays 1, so the range 2 to 1 is empty and the walk ends before the first host
    // call. The braces are written all the same.
    region.firstStaff = 2;
    expectText(header() + "{}", exportRegion(region));
    EXPECT_TRUE(host.calls().empty());
    exportOptions.word = optAccepted;
    expectText("{}", exportRegion(region));
}

TEST_F(ExportDriverTest, RegionWithoutEntryInItsWindowGivesAnEmptySegment) {
    addExampleScore(host);
    RegionSpec region;
    region.firstMeasure = 4;
    // The only entry of measure 4 starts at 0, before the window, and is left out although it
    // sounds until 3072: the start decides, not the length. The four frame loads are one measure
    // in four layers, and no entry gets as far as a key lookup.
    region.startPosition = 1;
    expectText(header() + "{}", exportRegion(region));
    EXPECT_EQ(host.callsOf("HostLoadFrame").size(), 4u);
    EXPECT_TRUE(host.callsOf("HostKeyOfMeasure").empty());
}

TEST_F(ExportDriverTest, StaffWithoutEntriesStillAdvancesTheOrdinal) {
    host.addFrame(1, 1, 0, {note(1, 0, 4096, pitch('c'))});
    host.addFrame(2, 1, 0, {}, 0);
    host.addFrame(3, 1, 1, {note(2, 0, 4096, pitch('e'))});
    RegionSpec region;
    region.lastStaff = 3;
    region.lastMeasure = 1;
    expectText(header() + "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1*1 ],\r\n\r\n"
                          "[ \\staff<3> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> e1*1 ]}",
               exportRegion(region));
}

TEST_F(ExportDriverTest, LayersWhoseFirstEntryLiesInALaterMeasure) {
    host.addFrame(1, 1, 0, {}, 0);
    host.addFrame(1, 2, 0, {note(9, 0, 4096, pitch('b'))}, -3);
    host.addFrame(1, 3, 0, {note(1, 0, 4096, pitch('c'))});
    host.addFrame(1, 2, 1, {note(2, 0, 4096, pitch('e'))});
    RegionSpec region;
    region.lastMeasure = 3;
    expectText(
        header() +
            "{[ \\staff<1> \\beamsOff \\stemsUp \\key<\"C\"> \\meter<\"4/4\"> _*8/4 c1*1 ],\r\n\r\n"
            "[ \\staff<1> \\beamsOff \\stemsDown \\key<\"C\"> \\meter<\"4/4\"> empty*4/4 e1*1 | empty*4/4 ]}",
        exportRegion(region));
}

// Voices that share a staff are drawn apart: the first sequence's stems up, every other one's
// down; a staff of one sequence keeps the directions the engine chooses.
TEST_F(ExportDriverTest, StemDirectionsOnlyWhereAStaffHasSeveralSequences) {
    host.addFrame(1, 1, 0, {note(1, 0, 4096, pitch('c', 2))});
    host.addFrame(1, 1, 1, {note(2, 0, half, pitch('g')), note(3, 0, quarter, pitch('e'))});
    host.addFrame(1, 1, 3, {note(4, 0, 4096, pitch('c'))});
    host.addFrame(2, 1, 2, {note(5, 0, 4096, pitch('c', 0))});
    RegionSpec region;
    region.lastStaff = 2;
    region.lastMeasure = 1;
    exportOptions.word = optAccepted | optStaffNumbersAndBars;
    expectText("{[ \\staff<1> \\stemsUp \\key<\"C\"> \\meter<\"4/4\"> c2*1 ],\r\n"
               "[ \\staff<1> \\stemsDown \\key<\"C\"> \\meter<\"4/4\"> g1/2 empty/2 ],\r\n"
               "[ \\staff<1> \\stemsDown \\key<\"C\"> \\meter<\"4/4\"> e1/4 empty*3/4 ],\r\n"
               "[ \\staff<1> \\stemsDown \\key<\"C\"> \\meter<\"4/4\"> c1*1 ],\r\n"
               "[ \\staff<2> \\key<\"C\"> \\meter<\"4/4\"> c0*1 ]}",
               exportRegion(region));
    EXPECT_EQ(outputBuffer.activeHolds(), 0);
}

TEST_F(ExportDriverTest, LateSequenceSumsMetersWithoutReducing) {
    host.setMeasureSpec(1, 2, 1536);
    host.setMeasureSpec(2, 2, 1536);
    host.setMeasureSpec(3, 2, 1536);
    host.addFrame(1, 3, 0, {note(1, 0, 3072, pitch('c'))});
    RegionSpec region;
    region.lastMeasure = 3;
    exportOptions.word = optAccepted;
    expectText("{[ \\key<\"C\"> \\meter<\"6/8\"> _*12/8 c1*3/4 ]}", exportRegion(region));
}

// The GUIDO engine counts bar lines from where a meter tag stands: the measures before a late
// sequence are filled each run of one meter under its own meter tag, with a bar line behind it.
TEST_F(ExportDriverTest, LateSequenceAfterOtherMetersFillsEachRunUnderItsMeter) {
    host.setMeasureSpec(1, 2, 1024);
    host.setMeasureSpec(2, 2, 1024);
    host.setMeasureSpec(3, 4, 1024);
    host.setMeasureSpec(4, 4, 1024);
    host.addFrame(1, 1, 0, {note(1, 0, half, pitch('c'))});
    host.addFrame(1, 4, 1, {note(2, 0, 4096, pitch('e'))});
    host.addFrame(2, 3, 0, {note(3, 0, 4096, pitch('g'))});
    RegionSpec region;
    region.lastStaff = 2;
    exportOptions.word = defaultOptions & ~optComments & ~optLineBreaks;
    expectText(
        "{[ \\staff<1> \\beamsOff \\stemsUp \\key<\"C\"> \\meter<\"2/4\"> c1/2 | _*2/4 | "
        "\\meter<\"4/4\"> _*4/4 | _*4/4 ],\r\n"
        "[ \\staff<1> \\beamsOff \\stemsDown \\key<\"C\"> \\meter<\"2/4\"> empty*4/4 | "
        "\\meter<\"4/4\"> empty*4/4 | e1*1 ],\r\n"
        "[ \\staff<2> \\beamsOff \\key<\"C\"> \\meter<\"2/4\"> _*4/4 | \\meter<\"4/4\"> g1*1 | _*4/4 ]}",
        exportRegion(region));
    EXPECT_EQ(host.callsOf("HostLoadRecord").size(), 4u * 4u * 2u + 3u + 2u)
        << "the meters of the measures before a late sequence are read again";

    exportOptions.word = optAccepted;
    expectText("{[ \\stemsUp \\key<\"C\"> \\meter<\"2/4\"> c1/2 _*2/4 \\meter<\"4/4\"> _*4/4 _*4/4 ],\r\n"
               "[ \\stemsDown \\key<\"C\"> \\meter<\"2/4\"> empty*4/4 \\meter<\"4/4\"> empty*4/4 e1*1 ],\r\n"
               "[ \\key<\"C\"> \\meter<\"2/4\"> _*4/4 \\meter<\"4/4\"> g1*1 _*4/4 ]}",
               exportRegion(region));
}

TEST_F(ExportDriverTest, RegionStartingAndEndingInsideMeasures) {
    host.addFrame(1, 1, 0,
                  {note(1, 0, quarter, pitch('c')), note(2, 1024, quarter, pitch('d')),
                   note(3, 2048, quarter, pitch('e')), note(8, 3072, quarter, pitch('f'))});
    host.addFrame(1, 2, 0,
                  {note(4, 0, quarter, pitch('f')), note(5, 1024, quarter, pitch('g')),
                   note(6, 2048, quarter, pitch('a')), note(7, 3072, quarter, pitch('b'))});
    RegionSpec region;
    region.startPosition = 1024;
    region.lastMeasure = 2;
    region.endPosition = 2048;
    expectText(header() + "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> _/4 d1/4 e1/4 f1/4 | "
                          "f1/4 g1/4 a1/4 _/4 ]}",
               exportRegion(region));
    EXPECT_EQ(host.callsOf("HostKeyOfMeasure").size(), 6u) << "entries outside the window are not looked at";
}

TEST_F(ExportDriverTest, OverlappingSecondVoiceGoesThroughAFurtherPass) {
    host.addFrame(
        1, 1, 0,
        {note(1, 0, half, pitch('c')), note(2, 0, quarter, pitch('e')), note(3, 2048, half, pitch('g'))});
    host.addFrame(1, 2, 0, {note(4, 0, 4096, pitch('c')), note(5, 2048, half, pitch('e'))});
    RegionSpec region;
    region.lastMeasure = 2;
    expectText(
        header() +
            "{[ \\staff<1> \\beamsOff \\stemsUp \\key<\"C\"> \\meter<\"4/4\"> c1/2 g1/2 | c1*1 ],\r\n\r\n"
            "[ \\staff<1> \\beamsOff \\stemsDown \\key<\"C\"> \\meter<\"4/4\"> e1/4 empty*3/4 | empty/2 e1/2 "
            "]}",
        exportRegion(region));

    const std::vector<std::string> frames = host.callsOf("HostLoadFrame");
    const std::vector<std::string> expectedFrames = {
        "HostLoadFrame(7,1,1,0,1)", "HostLoadFrame(7,1,2,0,1)", // first pass
        "HostLoadFrame(7,1,1,0,1)", "HostLoadFrame(7,1,2,0,1)", // further pass
        "HostLoadFrame(7,1,1,1,1)", "HostLoadFrame(7,1,2,1,1)", "HostLoadFrame(7,1,1,2,1)",
        "HostLoadFrame(7,1,2,2,1)", "HostLoadFrame(7,1,1,3,1)", "HostLoadFrame(7,1,2,3,1)",
    };
    EXPECT_EQ(frames, expectedFrames);
    const std::vector<std::string>& calls = host.calls();
    const std::vector<std::string> furtherPassFirstMeasure = {
        "HostLoadRecord(SOMS,1)",
        "HostLoadFrame(7,1,1,0,1)",
        "HostStaffContext(1,0)",
        "HostKeyOfMeasure(1,staff 1,1,0)",
        "HostNotePitch(entry 2 note 0,key 0)",
        "HostReleaseFrame(1,1,0)",
    };
    const auto firstLoad = std::find(calls.begin(), calls.end(), "HostLoadFrame(7,1,1,0,1)");
    const auto secondLoad = std::find(firstLoad + 1, calls.end(), "HostLoadFrame(7,1,1,0,1)");
    ASSERT_GE(calls.end() - secondLoad, 5);
    EXPECT_EQ(std::vector<std::string>(secondLoad - 1, secondLoad + 5), furtherPassFirstMeasure);
}

TEST_F(ExportDriverTest, FurtherPassThatTakesNothingEndsTheRepetition) {
    // The host hands out other entries for the same measure the second time.
    host.addFrame(1, 1, 0, {note(1, 0, half, pitch('c')), note(2, 0, quarter, pitch('e'))});
    host.addFrame(1, 1, 0, {note(1, 0, half, pitch('c')), note(99, 0, quarter, pitch('e'))});
    RegionSpec region;
    region.lastMeasure = 1;
    expectText(header() + "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1/2 _/2 ]}",
               exportRegion(region));
    EXPECT_EQ(host.callsOf("HostLoadFrame").size(), 2u + 3u);
}

TEST_F(ExportDriverTest, FurtherPassesRepeatOnlyWhileTheyTakeSomething) {
    host.addFrame(
        1, 1, 0,
        {note(1, 0, half, pitch('c')), note(2, 0, quarter, pitch('e')), note(3, 1024, quarter, pitch('g'))});
    host.addFrame(
        1, 1, 0,
        {note(1, 0, half, pitch('c')), note(2, 0, quarter, pitch('e')), note(98, 1024, quarter, pitch('g'))});
    RegionSpec region;
    region.lastMeasure = 1;
    expectText(header() +
                   "{[ \\staff<1> \\beamsOff \\stemsUp \\key<\"C\"> \\meter<\"4/4\"> c1/2 _/2 ],\r\n\r\n"
                   "[ \\staff<1> \\beamsOff \\stemsDown \\key<\"C\"> \\meter<\"4/4\"> e1/4 empty*3/4 ]}",
               exportRegion(region));
    EXPECT_EQ(host.callsOf("HostLoadFrame").size(), 3u + 3u) << "first pass, a taking pass, an empty pass";
}

TEST_F(ExportDriverTest, KeyAndMeterChangesBetweenMeasures) {
    host.setMeasureSpec(1, 4, 1024);
    host.setMeasureSpec(2, 3, 1024);
    host.setMeasureSpec(3, 3, 1024);
    host.setKey(1, 2, 0x001);
    host.setKey(1, 3, 0x200);
    host.addFrame(1, 1, 0, {note(1, 0, 4096, pitch('c'))});
    host.addFrame(1, 2, 0, {note(2, 0, 3072, NoteSpec{0, 67})});
    host.addFrame(1, 3, 0, {note(3, 0, 3072, pitch('c'))});
    RegionSpec region;
    region.lastMeasure = 3;
    expectText(header() + "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1*1 | "
                          "\\key<\"G\"> \\meter<\"3/4\"> g1*3/4 | c1*3/4 ]}",
               exportRegion(region));
    EXPECT_EQ(host.callsOf("HostNotePitch"),
              (std::vector<std::string>{"HostNotePitch(entry 1 note 0,key 0)",
                                        "HostNotePitch(entry 2 note 0,key 1)",
                                        "HostNotePitch(entry 3 note 0,key 512)"}));
}

TEST_F(ExportDriverTest, MeasureCommentsFollowEveryThirdHostMeasure) {
    for (int measure = 2; measure <= 7; ++measure) {
        host.addFrame(1, measure, 0, {note(measure, 0, 4096, pitch('c'))});
    }
    RegionSpec region;
    region.firstMeasure = 2;
    region.lastMeasure = 6;
    expectText(header() + "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> c1*1 | c1*1 | \r\n"
                          "(* M.4 *) c1*1 | c1*1 | c1*1 ]}",
               exportRegion(region));
}

// Whatever stands inside a grace group takes no time in the GUIDO engine: the group closes before
// a filler, a gap or a bar line, not only before the next note.
TEST_F(ExportDriverTest, GraceGroupClosesBeforeFillersAndBarLines) {
    host.addFrame(1, 1, 0, {note(1, 0, 3072, pitch('c')), grace(2, 3072, eighth, pitch('d'))});
    host.addFrame(1, 2, 0, {grace(3, 1024, eighth, pitch('e')), note(4, 1024, half, pitch('f'))});
    host.addFrame(1, 3, 0, {grace(5, 0, eighth, pitch('g'))});
    host.addFrame(1, 4, 0, {note(6, 0, 4096, pitch('a'))});
    exportOptions.word = optAccepted | optStaffNumbersAndBars;
    expectText("{[ \\staff<1> \\key<\"C\"> \\meter<\"4/4\"> c1*3/4 \\grace(d1/8 ) _/4 | "
               "_/4 \\grace(e1/8 ) f1/2 _/4 | \\grace(g1/8 ) _*1 | a1*1 ]}",
               exportRegion());
}

// The GUIDO engine draws a beam over a filler to where the filler stands: a gap ends the group.
TEST_F(ExportDriverTest, GapEndsABeamGroup) {
    host.addFrame(1, 1, 0,
                  {note(1, 0, eighth, pitch('c'), beamStart), note(2, 512, eighth, pitch('d')),
                   note(3, 1536, eighth, pitch('e')), note(4, 2048, eighth, pitch('f'), beamStart),
                   note(5, 2560, eighth, pitch('g'))});
    RegionSpec region;
    region.lastMeasure = 1;
    exportOptions.word = optAccepted | optBeaming;
    expectText("{[ \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> \\beam(c1/8 d1/8 ) _/8 e1/8 \\beam(f1/8 g1/8 ) "
               "_/4 ]}",
               exportRegion(region));
}

// A sequence whose voice rests while the key changes takes the key with the measure, not only with
// its next entry: drawn later, the engine would show the change once more, with naturals.
TEST_F(ExportDriverTest, KeyChangesInMeasuresWithoutEntries) {
    host.setKey(1, 2, 2);
    host.setKey(1, 3, 2);
    host.addFrame(1, 1, 0, {rest(1, 0, 4096)});
    host.addFrame(1, 2, 0, {rest(2, 0, 4096)});
    host.addFrame(1, 3, 0, {rest(3, 0, 4096)});
    host.addFrame(1, 1, 1, {rest(4, 0, 4096)});
    host.addFrame(1, 3, 1, {rest(5, 0, 4096)});
    RegionSpec region;
    region.lastMeasure = 3;
    exportOptions.word = optAccepted | optStaffNumbersAndBars;
    expectText("{[ \\staff<1> \\stemsUp \\key<\"C\"> \\meter<\"4/4\"> _*1 | \\key<\"D\"> _*1 | _*1 ],\r\n"
               "[ \\staff<1> \\stemsDown \\key<\"C\"> \\meter<\"4/4\"> _*1 | \\key<\"D\"> empty*4/4 | _*1 ]}",
               exportRegion(region));
}

TEST_F(ExportDriverTest, TupletsEndWithTheirMeasure) {
    EntrySpec first = note(1, 0, quarter, pitch('c'), FINALE_EF_TUPLET_START);
    first.actdur = 439;
    EntrySpec second = note(2, 0, quarter, pitch('d'));
    second.actdur = 439;
    host.setMeasureSpec(1, 439, 1);
    host.setMeasureSpec(2, 439, 1);
    host.addFrame(1, 1, 0, {first});
    host.addFrame(1, 2, 0, {second});
    host.setTuplet(1, 7, 3, 7 * quarter);
    RegionSpec region;
    region.lastMeasure = 2;
    exportOptions.word = optAccepted;
    expectText("{[ \\key<\"C\"> \\meter<\"439/4096\"> c1*3/28 d1*439/4096 ]}", exportRegion(region));
}

TEST_F(ExportDriverTest, LyricsWithTheTextsOfTheOptions) {
    host.addFrame(1, 1, 0,
                  {note(1, 0, quarter, pitch('c'), hasLyric), note(2, 1024, quarter, pitch('d'), hasLyric)});
    host.setLyric(FINALE_TAG_LYRIC_FIRST, 1, "say \"hi\"");
    host.setLyric(FINALE_TAG_LYRIC_SECOND, 2, "there");
    std::strcpy(exportOptions.fontSizeText, "14");
    std::strcpy(exportOptions.dyText, "-2.5");
    RegionSpec region;
    region.lastMeasure = 1;
    expectText(header() + "{[ \\staff<1> \\beamsOff \\key<\"C\"> \\meter<\"4/4\"> "
                          "\\lyrics<\"say \\\"hi\\\"\", dy=-2.5hs, fsize=14pt>( c1/4 ) "
                          "\\lyrics<\"there\", dy=-2.5hs, fsize=14pt>( d1/4 ) _/2 ]}",
               exportRegion(region));
    const std::vector<std::string>& calls = host.calls();
    const std::vector<std::string> firstEntry = {"HostStaffContext(1,0)", "HostKeyOfMeasure(1,staff 1,1,0)",
                                                 "HostLoadRecord(edve,1)", "HostLoadText(edve,1,-1)",
                                                 "HostNotePitch(entry 1 note 0,key 0)"};
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 2, calls.begin() + 2 + firstEntry.size()), firstEntry);
}

TEST_F(ExportDriverTest, UnopenableFileShowsTheMessageAndNothingElse) {
    addExampleScore(host);
    // Differs from the default word, so a wrong update of the remembered options would be noticed
    // below.
    exportOptions.word = optAccepted | optLyrics;
    const std::string path = std::string(KELVANE_TEST_OUTPUT_DIR) + "/no such folder/out.gmn";
    // The temporary byte block lives until the end of this statement and so outlasts the call.
    exportDocument(owner, regionBytes({}).data(), path.c_str());
    // The message box is the only entry in the log, so the file is opened before any score data is
    // asked for.
    EXPECT_EQ(host.calls(),
              std::vector<std::string>{"MessageBoxA(owner,Couldn't open file for writing.,Error,0x10)"});
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(exportOptions.remembered, defaultOptions)
        << "the remembered options change only when the file opens";
}

// Keeps the files of this process below limit bytes, with writes beyond it failing (EFBIG) instead
// of killing the process, until it is destroyed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // The signal is ignored before the limit is lowered; the other way round, a write in
        // between could end the process.
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A process without privileges cannot raise a lowered hard
        // limit again, so the destructor could not restore it.
        const rlimit lowered{limit, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        // Undone in reverse: the limit goes up first, while the signal is still ignored.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    // A copy would restore the process settings a second time, possibly while another limit is in
    // force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
};

// Both files can be opened, so the failure shows up only in writing. The device /dev/full refuses
// all data, while the size limit lets the first 100 bytes through, which end inside the second
// header line, since the first takes 63 bytes with its line break.
TEST_F(ExportDriverTest, FailedWritesShowTheMessageOfAnUnopenableFile) {
    struct Case {
        const char* name;
        std::string path;
        rlim_t sizeLimit;
        std::size_t bytesKept; // what stays in a regular file
    };
    const Case cases[] = {
        {"full disk", "/dev/full", RLIM_INFINITY, 0},
        {"file size limit", guidoOutputPath("driver-over-the-size-limit").append(".txt"), 100, 100},
    };
    addExampleScore(host);
    for (const Case& c : cases) {
        // The host and its log are shared by the cases, so each one counts the boxes added since
        // this point.
        const std::size_t boxesBefore = host.callsOf("MessageBoxA").size();
        {
            FileSizeLimit limit(c.sizeLimit);
            exportDocument(owner, regionBytes({}).data(), c.path.c_str());
        }
        EXPECT_EQ(host.callsOf("MessageBoxA").size(), boxesBefore + 1) << c.name;
        EXPECT_EQ(host.calls().back(), "MessageBoxA(owner,Couldn't open file for writing.,Error,0x10)")
            << c.name << ": the message comes once the walk is done";
        // The device is not read back, as it delivers zero bytes without end.
        if (c.path != "/dev/full") {
            EXPECT_EQ(testsupport::readFile(c.path), (header() + exampleBody).substr(0, c.bytesKept))
                << c.name;
        }
    }
}

TEST_F(ExportDriverTest, OptionsAreRememberedOnceTheFileIsOpen) {
    addExampleScore(host);
    // A word other than the default, because remembered already holds the default after SetUp.
    exportOptions.word = optAccepted | optLyrics | optBeaming;
    exportRegion();
    EXPECT_EQ(exportOptions.remembered, optAccepted | optLyrics | optBeaming);
}

// Whichever allocation fails, the text comes out whole and in order; only tags that had to be
// inserted in front of held text (a beam opening, the first voice's stem direction) can be lost.
TEST_F(ExportDriverTest, HeldTextThatCannotBeAllocatedLosesOnlyInsertedTags) {
    addExampleScore(host);
    host.addFrame(1, 2, 1, {note(9, 2048, half, pitch('e'))});
    const std::string complete = exportRegion();
    const auto withoutTags = [](std::string text) {
        for (const std::string tag : {"\\stemsUp ", "\\beam(d1/8 e1/8 ) "}) {
            const std::size_t at = text.find(tag);
            if (at != std::string::npos) {
                text.replace(at, tag.size(), tag == "\\stemsUp " ? "" : "d1/8 e1/8 ");
            }
        }
        return text;
    };
    ASSERT_NE(withoutTags(complete), complete);
    int tagsLost = 0;
    for (int succeeding = 0;; ++succeeding) {
        AllocationFailures failures(AllocationForm::nothrow, succeeding, 1);
        const std::string file = exportRegion();
        if (failures.refused() == 0) {
            break;
        }
        tagsLost += file == complete ? 0 : 1;
        EXPECT_EQ(withoutTags(file), withoutTags(complete))
            << "allocation " << succeeding << " refused: " << testsupport::lineDiff(complete, file);
    }
    EXPECT_GT(tagsLost, 0);
}

TEST_F(ExportDriverTest, PendingEntryThatCannotBeAllocatedIsWrittenInPlace) {
    host.addFrame(
        1, 1, 0,
        {note(1, 0, half, pitch('c')), note(2, 0, quarter, pitch('e')), note(3, 2048, half, pitch('g'))});
    host.addFrame(1, 2, 0, {note(4, 0, 4096, pitch('c')), note(5, 2048, half, pitch('e'))});
    exportOptions.word = defaultOptions & ~optBeaming;
    RegionSpec region;
    region.lastMeasure = 2;
    AllocationFailures failures(AllocationForm::nothrow, 0, 100);
    expectText(header() + "{[ \\staff<1> \\key<\"C\"> \\meter<\"4/4\"> c1/2 e1/4 g1/2 | c1*1 e1/2 ]}",
               exportRegion(region));
    EXPECT_EQ(failures.refused(), 1 + 3) << "the first text held for the stem direction, and three entries "
                                            "that began before the running position";
}

} // namespace
} // namespace kelvane
