#include "ConversionPasses.h"
#include "DocumentWriter.h"
#include "GmnWriter.h"
#include "Options.h"
#include "TestSupport.h"
#include "TimePass.h"
#include "TrackSplitter.h"

#include "testsupport/CapturedFile.h"

namespace vostrel {
namespace {

using namespace test;

class RecordOutputTest : public VostrelTest {
protected:
    void SetUp() override {
        VostrelTest::SetUp();
        // Has to follow the base SetUp, which resets all options and would undo it.
        options.trackComments = false;
    }

    // Runs every phase on the record lines and returns the document written; the writer's result and
    // its messages in result_ and log_.
    std::string document(const std::vector<std::string>& lines) { return documentOf(museFile(lines)); }

    // The same for the whole text of a MuseData file.
    std::string documentOf(const std::string& museData) {
        Converter converter;
        TemporaryFolder dir;
        writeFile(dir.file("in.md"), museData);
        int read = -1;
        const std::string readLog = captureStdout([&] { read = readMuseData(converter, dir.file("in.md")); });
        EXPECT_EQ(read, 0) << readLog;
        captureStdout([&] {
            computeTimesAndChords(converter.records);
            splitTracks(converter.records, converter.subtracks);
            convertSubtracks(converter.subtracks);
        });
        testsupport::CapturedFile file;
        GmnWriter writer(file.get(), writerSettingsOf(options));
        log_ = captureStdout(
            [&] { result_ = writeDocument(converter.subtracks, writer, converter.writeContext); });
        return file.contents();
    }

    // A whole document of one sequence with the given events.
    static std::string sequence(const std::string& events) {
        // The closing bracket follows the events directly, so they bring their own last blank or
        // line end.
        return "{\n\n[ \\staff<1> \\beamsOff " + events + "]\n}\n";
    }

    int result_ = -5;
    std::string log_;
};

std::string quarter(const std::string& pitch, std::initializer_list<std::pair<int, std::string>> more = {}) {
    std::string line = noteLine(pitch, 4, {{17, "q"}});
    // Placed last, so these may overwrite the duration or the q; columns count from 1.
    for (const auto& [column, text] : more)
        line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return line;
}

TEST_F(RecordOutputTest, EventsAndTheirTags) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string events;
    };
    // Q gives the divisions of a quarter, so a whole note has four times as many: under Q:4 a skip
    // of 8 becomes 8/16, under Q:6 a note of 2 becomes 2/24. Where the note type agrees with the
    // divisions, its own fraction is written, 4 of 16 as 1/4; where an eighth lasts 2/24, \dispDur
    // carries the type. Octave and duration are left out while they stay the same, hence the bare
    // d in many rows.
    const Case cases[] = {
        {"beamed eighths under a slur",
         {"$  Q:2", noteLine("E4", 1, {{17, "e"}, {23, "d"}, {26, "["}, {32, "("}}),
          noteLine("F4", 1, {{17, "e"}, {23, "d"}, {26, "]"}, {32, ")"}})},
         "\\slurBegin:1 \\beamBegin \\stemsDown e1*1/8 f \\beamEnd \\slurEnd:1 "},
        {"a grace note before a note",
         {"$  Q:4", noteLine("gG4", -1, {{8, "6"}, {17, "e"}, {23, "u"}}), quarter("C4", {{23, "u"}})},
         "\\grace( \\stemsUp \\dispDur<1,8,0>( g1*0/16 ) ) c*1/4 "},
        {"a cue note",
         {"$  Q:4", noteLine("cG4", -1, {{8, "0"}, {17, "q"}}), quarter("C4")},
         "\\cueBegin \\stemsOff \\dispDur<1,4,0>( g1*0/16 ) \\cueEnd c*1/4 "},
        {"a stem that changes inside a chord",
         {"$  Q:4", quarter("C4", {{23, "u"}}), quarter(" E4", {{23, "d"}})},
         "{ \\stemsUp c1*1/4 \\stemsDown ,e } "},
        {"a chord advances time once",
         {"$  Q:4", quarter("C4"), quarter(" E4"), quarter(" G4"), quarter("D4")},
         "{ \\stemsOff c1*1/4 ,e ,g } d "},
        {"a voice that starts late", {"$  Q:4", "irest  8", quarter("C4")}, "empty*8/16 \\stemsOff c1*1/4 "},
        {"a silence between notes",
         {"$  Q:4", quarter("C4"), "irest  2", quarter("D4")},
         "\\stemsOff c1*1/4 empty*2/16 d*1/4 "},
        {"a silence of the last written duration",
         {"$  Q:4", noteLine("C4", 2), "irest  2", noteLine("D4", 2)},
         "\\stemsOff c1*2/16 empty d "},
        {"rests write no stem and keep the octave",
         {"$  Q:4", quarter("C4", {{23, "u"}}), quarter("rest"), quarter("D4", {{23, "u"}})},
         "\\stemsUp c1*1/4 _ d "},
        {"ties",
         {"$  Q:4", quarter("C4", {{9, "-"}}), quarter("C4"), "measure 2"},
         "\\tieBegin:1 \\stemsOff c1*1/4 c \\tieEnd:1 |\n"},
        {"note types A and b give the real duration",
         {"$  Q:4", noteLine("C4", 4, {{17, "A"}}), noteLine("D4", 8, {{17, "b"}})},
         "\\stemsOff c1*4/16 d*8/16 "},
        {"a tuplet",
         {"$  Q:6", noteLine("C4", 2, {{17, "e"}}), noteLine("D4", 2, {{17, "e"}})},
         "\\stemsOff \\dispDur<1,8,0>( c1*2/24 ) \\dispDur<1,8,0>( d ) "},
        {"a note on the second staff",
         {"$  Q:4", quarter("C4", {{24, "2"}}), quarter("D4", {{24, "1"}})},
         "\\staff<2> \\stemsOff c1*1/4 \\staff<1> d "},
        {"a slur begun while open",
         {"$  Q:4", quarter("C4", {{32, "("}}), quarter("D4", {{32, "()"}})},
         "\\slurBegin:1 \\stemsOff c1*1/4 d \\slurEnd:1 "},
        {"a meter with denominator 0 is not written", {"$  Q:4 T:3/0", quarter("C4")}, "\\stemsOff c1*1/4 "},
        {"common time", {"$  Q:4 T:1/1", quarter("C4")}, "\\stemsOff \\meter<\"C\"> c1*1/4 "},
        {"alla breve", {"$  Q:4 T:0/0", quarter("C4")}, "\\stemsOff \\meter<\"C/\"> c1*1/4 "},
        {"a whole note of more divisions than 32 bits hold",
         {"$  Q:999999999", quarter("C4"), "irest  2", quarter("D4")},
         "\\stemsOff \\dispDur<1,4,0>( c1*4/3999999996 ) empty*2/3999999996 \\dispDur<1,4,0>( d*4/3999999996 "
         ") "},
        {"clef, key and meter wait for the next event",
         {"$  Q:4 K:2 T:3/4 C:4", "measure 1", quarter("C4")},
         "|\n\\stemsOff \\clef<\"g2\"> \\key<2> \\meter<\"3/4\"> c1*1/4 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(document(c.lines), sequence(c.events)) << c.name;
        EXPECT_EQ(result_, 0) << c.name;
    }
}

TEST_F(RecordOutputTest, TimesBeyond32BitsStayExact) {
    // Rests of 999 divisions, 2149653 of them, end after 2^31 divisions.
    std::string museData = museFile({"$  Q:4"});
    // 999 is the most that columns 6 to 8 hold, hence the many lines. 2149653 * 999 = 2147503347,
    // which is 19699 more than 2^31, and the whole silence comes out as one empty event.
    for (int i = 0; i < 2149653; ++i)
        museData += "irest999\n";
    museData += quarter("C4") + "\n";
    EXPECT_EQ(documentOf(museData), sequence("empty*2147503347/16 \\stemsOff c1*1/4 "));
    EXPECT_EQ(result_, 0);
}

TEST_F(RecordOutputTest, AKeyOnTwoStaves) {
    // With attributes deferred, as by default, the key waits for the note and is written once;
    // otherwise it is written at once, on each of the two staves that S:2 asks for.
    const std::vector<std::string> lines{"$  K:-1 Q:4 S:2", quarter("C4")};
    EXPECT_EQ(document(lines), sequence("\\staff<2> \\staff<1> \\stemsOff \\key<-1> c1*1/4 "));
    options.deferAttributes = false;
    EXPECT_EQ(document(lines), sequence("\\key<-1> \\staff<2> \\key<-1> \\staff<1> \\stemsOff c1*1/4 "));
}

TEST_F(RecordOutputTest, AClefOfTheSecondStaffRaisesTheNumberOfStaves) {
    // No S field announces a second staff here. The C2 clef brings it in, so the key of the next
    // record is written on both staves.
    options.deferAttributes = false;
    EXPECT_EQ(document({"$  Q:4 C2:22", "$  K:0", quarter("C4")}),
              sequence("\\staff<2> \\clef<\"f4\"> \\staff<1> \\key<0> \\staff<2> \\key<0> \\staff<1> "
                       "\\stemsOff c1*1/4 "));
}

// The second voice's half note runs across the bar line at 4: the bar line is written after it, and
// the written time stays at the note's end, so the bar line at 8 follows without a gap.
TEST_F(RecordOutputTest, ARecordThatStartsBeforeTheWrittenTimeIsWrittenWhereItStands) {
    // After two quarters the time is 8, and back 8 returns to 0, where the half note opens a
    // second sequence. Both bar lines appear in either sequence.
    EXPECT_EQ(
        document({"$  Q:4", quarter("C4"), "measure 1", quarter("D4"), "measure 2", "back   8",
                  noteLine("E4", 8, {{17, "h"}})}),
        "{\n\n[ \\staff<1> \\beamsOff \\stemsOff c1*1/4 |\nd |\n],\n\n[ \\staff<1> \\beamsOff \\stemsOff "
        "e1*1/2 |\n|\n]\n}\n");
}

TEST_F(RecordOutputTest, ChordsAcrossTracksAreWrittenAsSplitChordsInEachSubtrack) {
    // The shared label joins the two parts of the chord. The second sequence starts afresh, so its
    // e carries octave and duration although it sounds with the c.
    const std::string first =
        "{\n\n[ \\staff<1> \\beamsOff \\splitChord <\"label1\">( { \\stemsOff c1*1/4 ,g } )]";
    const std::string second =
        ",\n\n[ \\staff<1> \\beamsOff \\splitChord <\"label1\">( { \\stemsOff e1*1/4 } )]\n}\n";
    EXPECT_EQ(document({"$  Q:4", quarter("C4", {{15, "1"}}), quarter(" E4", {{15, "2"}}),
                        quarter(" G4", {{15, "1"}})}),
              first + second);
}

TEST_F(RecordOutputTest, ANoteBeforeAnyDivisionsAbandonsTheDocument) {
    EXPECT_EQ(document({"$  K:0", quarter("C4")}), "{\n\n[ \\staff<1> \\beamsOff \\stemsOff ");
    EXPECT_EQ(result_, -1);
    EXPECT_EQ(log_, "ERROR near line 13:divisions per quarter not defined\n");
}

TEST_F(RecordOutputTest, AGapBeforeAnyDivisionsAbandonsTheDocument) {
    EXPECT_EQ(document({"$  K:0", "irest  4", quarter("C4")}), "{\n\n[ \\staff<1> \\beamsOff ");
    EXPECT_EQ(result_, -1);
    EXPECT_EQ(log_, "ERROR near line 14:divisions per quarter not defined\n");
}

TEST_F(RecordOutputTest, AFileWithoutNotesIsAnEmptyDocument) {
    // A bar line alone starts no sequence, so not even an empty pair of brackets appears.
    EXPECT_EQ(document({"$  Q:4", "measure 1"}), "{\n}\n");
    EXPECT_EQ(result_, 0);
}

} // namespace
} // namespace vostrel
