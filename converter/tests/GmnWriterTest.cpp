#include "GmnWriter.h"
#include "Options.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

class GmnWriterTest : public VostrelTest {
protected:
    // What the action writes through a writer with settings_.
    std::string written(const std::function<void(GmnWriter&)>& action) {
        return captureWriter(action, settings_);
    }

    // What the action writes after a segment has been opened, without the segment's opening text.
    std::string inSegment(const std::function<void(GmnWriter&)>& action) {
        const std::string opening = written([](GmnWriter& w) { w.openSegment(-1, 1); });
        const std::string text = written([&](GmnWriter& w) {
            w.openSegment(-1, 1);
            action(w);
        });
        return text.substr(opening.size());
    }

    // The writer's settings of a run with the default options.
    WriterSettings settings_ = writerSettingsOf(Options{});
};

TEST_F(GmnWriterTest, TheSettingsAreTakenFromTheOptions) {
    Options given;
    given.beamMode = BeamMode::perLevel;
    given.trackComments = false;
    given.deferAttributes = false;
    WriterSettings settings = writerSettingsOf(given);
    EXPECT_EQ(settings.beamMode, BeamMode::perLevel);
    EXPECT_FALSE(settings.trackComments);
    EXPECT_TRUE(settings.measureNewlines);
    EXPECT_FALSE(settings.deferAttributes);
    given = Options{};
    given.measureNewlines = false;
    settings = writerSettingsOf(given);
    EXPECT_EQ(settings.beamMode, BeamMode::grouped);
    EXPECT_TRUE(settings.trackComments);
    EXPECT_FALSE(settings.measureNewlines);
    EXPECT_TRUE(settings.deferAttributes);
}

TEST_F(GmnWriterTest, RepeatedOctavesAndDurationsAreLeftOut) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  // The arguments are pitch, accidental, octave, numerator, denominator and dots.
                  // The second event repeats octave 1 and duration 1/4, so only its letter
                  // remains.
                  w.writeEvent('c', 0, 1, 1, 4, 0);
                  w.writeEvent('d', 0, 1, 1, 4, 0);
              }),
              "c1*1/4 d ");
}

TEST_F(GmnWriterTest, RestsWriteNoOctaveAndKeepTheLastOne) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  w.writeEvent('c', 0, 2, 1, 4, 0);
                  // The 7 passed with the rest is neither printed nor remembered: d in octave 2
                  // still counts as a repeat of c and writes only its new duration.
                  w.writeEvent('_', 0, 7, 1, 4, 0);
                  w.writeEvent('d', 0, 2, 1, 8, 0);
              }),
              "c2*1/4 _ d*1/8 ");
}

TEST_F(GmnWriterTest, DotsAreWrittenEvenWhenTheDurationIsLeftOut) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  // writeNote takes the real duration first, then the note value and its dots. A
                  // dotted quarter lasts 1/4 + 1/8 = 6/16, which agrees with the real duration, so
                  // no display duration appears. With two dots it lasts 7/16, and the third note
                  // writes its 1/4 again.
                  w.writeNote('c', 0, 1, 6, 16, 1, 4, 1);
                  w.writeNote('d', 0, 1, 6, 16, 1, 4, 1);
                  w.writeNote('e', 0, 1, 7, 16, 1, 4, 2);
              }),
              "c1*1/4. d. e*1/4.. ");
}

TEST_F(GmnWriterTest, AccidentalsAndOctaves) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  // The first event writes octave 0 explicitly, so a new segment does not start
                  // with 0 as the remembered octave. The accidental is never left out as a repeat,
                  // while the octave of b is, because e has just set -1.
                  w.writeEvent('c', 2, 0, 1, 4, 0);
                  w.writeEvent('d', 1, 0, 1, 4, 0);
                  w.writeEvent('e', -1, -1, 1, 4, 0);
                  w.writeEvent('b', -2, -1, 1, 4, 0);
              }),
              "c##0*1/4 d# e&-1 b&& ");
}

TEST_F(GmnWriterTest, ANoteWhoseRealDurationDiffersFromItsValueGetsADisplayDuration) {
    // The real duration 2/24 is 1/12 of a whole note, but the note is shown as 1/8. The fraction
    // is printed as passed, not reduced.
    EXPECT_EQ(inSegment([](GmnWriter& w) { w.writeNote('c', 0, 1, 2, 24, 1, 8, 0); }),
              "\\dispDur<1,8,0>( c1*2/24 ) ");
}

TEST_F(GmnWriterTest, ChordNotesAreSeparatedByCommas) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  w.chordBegin(-1);
                  w.writeNote('c', 0, 1, 4, 16, 1, 4, 0);
                  w.writeNote('e', 0, 1, 4, 16, 1, 4, 0);
                  // The stem tag lands between e and the comma, which shows that the separator is
                  // written together with the following note and not after the previous one.
                  w.stemsDown();
                  w.writeNote('g', 0, 1, 4, 16, 1, 4, 0);
                  w.chordEnd(-1);
              }),
              "{ c1*1/4 ,e \\stemsDown ,g } ");
}

// "( ," is not GUIDO: the separator goes in front of the display range.
TEST_F(GmnWriterTest, TheChordSeparatorComesBeforeADisplayDuration) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  w.chordBegin(-1);
                  w.writeNote('e', -1, 1, 1, 24, 1, 16, 0);
                  // Within the display range the real duration is still subject to the repeat
                  // rule: 1/24 was just written, so only the letter stands between the
                  // parentheses.
                  w.writeNote('c', 0, 1, 1, 24, 1, 16, 0);
                  w.chordEnd(-1);
              }),
              "{ \\dispDur<1,16,0>( e&1*1/24 ) ,\\dispDur<1,16,0>( c ) } ");
}

TEST_F(GmnWriterTest, ADisplayDurationHoldsTheRealDurationWithoutDots) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  // The dot appears only as the third number of the tag. The second note has the
                  // same real duration but another display, so its tag is written in full while
                  // 2/24 is left out.
                  w.writeNote('c', 0, 1, 2, 24, 1, 8, 1);
                  w.writeNote('d', 0, 1, 2, 24, 1, 8, 0);
              }),
              "\\dispDur<1,8,1>( c1*2/24 ) \\dispDur<1,8,0>( d ) ");
}

TEST_F(GmnWriterTest, EmptyEventsTakeNoPlaceInAChord) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  w.chordBegin(-1);
                  w.writeEvent('c', 0, 1, 1, 4, 0);
                  // The empty event gets no comma and does not use up the one for e. It does
                  // change the remembered duration to 1/8, which is why e has to write 1/4 again.
                  w.writeEmpty(1, 8, 0);
                  w.writeEvent('e', 0, 1, 1, 4, 0);
                  w.chordEnd(-1);
              }),
              "{ c1*1/4 empty*1/8 ,e*1/4 } ");
}

TEST_F(GmnWriterTest, ChordsAcrossTracksAreWrittenAsSplitChords) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  // A track number of 0 or more in this call would name a label; here 3 becomes
                  // "label3", whereas the -1 of the other chord tests gives plain braces. The end
                  // call gets the same number, so that the parenthesis is closed too.
                  w.chordBegin(3);
                  w.writeEvent('c', 0, 1, 1, 4, 0);
                  w.chordEnd(3);
              }),
              "\\splitChord <\"label3\">( { c1*1/4 } )");
}

TEST_F(GmnWriterTest, DeferredAttributesWaitForTheNextEvent) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  // Nothing is printed by the three setters; the first event writes clef, key and
                  // meter in front of itself, and the second finds none waiting.
                  w.setClef(4);
                  w.setKey(-2);
                  w.setMeter(3, 4);
                  w.writeEvent('c', 0, 1, 1, 4, 0);
                  w.writeEvent('d', 0, 1, 1, 4, 0);
              }),
              "\\clef<\"g2\"> \\key<-2> \\meter<\"3/4\"> c1*1/4 d ");
}

TEST_F(GmnWriterTest, OnlyThePendingClefOfTheCurrentStaffIsWritten) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  w.setClef(4);
                  w.selectStaff(2);
                  // This clef never reaches the output, not even when d is written on staff 2. The
                  // clef of staff 1 survives the change to staff 2 and back, and so do octave and
                  // duration, which d leaves out.
                  w.setClef(22);
                  w.selectStaff(1);
                  w.writeEvent('c', 0, 1, 1, 4, 0);
                  w.selectStaff(2);
                  w.writeEvent('d', 0, 1, 1, 4, 0);
              }),
              "\\staff<2> \\staff<1> \\clef<\"g2\"> c1*1/4 \\staff<2> d ");
}

TEST_F(GmnWriterTest, EmptyEventsWriteAttributesToo) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  w.setKey(1);
                  // An empty event sets the remembered duration but no octave: c leaves out 8/16
                  // and still has to write its 1.
                  w.writeEmpty(8, 16, 0);
                  w.writeEvent('c', 0, 1, 8, 16, 0);
                  w.writeEmpty(2, 16, 0);
              }),
              "\\key<1> empty*8/16 c1 empty*2/16 ");
}

TEST_F(GmnWriterTest, WithoutDeferralAttributesAreWrittenAtOnce) {
    settings_.deferAttributes = false;
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  w.setClef(22);
                  w.setKey(-2);
                  w.setMeter(6, 8);
                  w.writeEvent('c', 0, 1, 1, 4, 0);
              }),
              "\\clef<\"f4\"> \\key<-2> \\meter<\"6/8\"> c1*1/4 ");
}

TEST_F(GmnWriterTest, MeterTexts) {
    struct Case {
        int numerator;
        int denominator;
        const char* text;
    };
    // Common time (1/1) and alla breve (0/0) have their signs; every other pair is written as it is.
    const Case cases[] = {{1, 1, "\\meter<\"C\"> "},     {0, 0, "\\meter<\"C/\"> "},
                          {2, 2, "\\meter<\"2/2\"> "},   {4, 4, "\\meter<\"4/4\"> "},
                          {1, 2, "\\meter<\"1/2\"> "},   {0, 4, "\\meter<\"0/4\"> "},
                          {11, 1, "\\meter<\"11/1\"> "}, {1, 0, "\\meter<\"1/0\"> "}};
    for (const Case& c : cases)
        EXPECT_EQ(inSegment([&](GmnWriter& w) {
                      // The meter waits for an event, so the empty event is needed to bring it
                      // out; its own text is the fixed tail of each expected string.
                      w.setMeter(c.numerator, c.denominator);
                      w.writeEmpty(1, 4, 0);
                  }),
                  c.text + std::string("empty*1/4 "))
            << c.numerator << "/" << c.denominator;
}

TEST_F(GmnWriterTest, ClefCodes) {
    struct Case {
        int code;
        const char* text;
    };
    // Codes outside the usual ranges write the clef sign or the octave mark only where their
    // quotient matches.
    const Case cases[] = {{4, "\\clef<\"g2\"> "},    {22, "\\clef<\"f4\"> "},   {13, "\\clef<\"c3\"> "},
                          {34, "\\clef<\"g2-8\"> "}, {64, "\\clef<\"g2+8\"> "}, {15, "\\clef<\"c1\"> "},
                          {94, "\\clef<\"g2"},       {-4, "\\clef<\"g10\"> "},  {-14, "\\clef<10\"> "}};
    settings_.deferAttributes = false;
    for (const Case& c : cases)
        EXPECT_EQ(inSegment([&](GmnWriter& w) { w.setClef(c.code); }), c.text) << c.code;
}

TEST_F(GmnWriterTest, StemsAndStavesAreWrittenOnlyWhenTheyChange) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  // Prints nothing, since the opening of the segment has already selected staff 1.
                  w.selectStaff(1);
                  w.stemsUp();
                  w.stemsUp();
                  w.stemsOff();
                  w.stemsDown();
                  w.stemsDown();
                  w.selectStaff(2);
                  w.selectStaff(2);
              }),
              "\\stemsUp \\stemsOff \\stemsDown \\staff<2> ");
}

TEST_F(GmnWriterTest, BeamModes) {
    struct Case {
        BeamMode mode;
        const char* text;
    };
    const Case cases[] = {{BeamMode::grouped, "\\beamBegin \\beamEnd "},
                          {BeamMode::perLevel, "\\beamBegin \\beamBegin \\beamEnd \\beamEnd "},
                          {BeamMode::automatic, ""},
                          {BeamMode::off, ""}};
    for (const Case& c : cases) {
        settings_.beamMode = c.mode;
        EXPECT_EQ(inSegment([](GmnWriter& w) {
                      w.beamBegin(1);
                      w.beamBegin(1);
                      w.beamEnd(1);
                      w.beamEnd(1);
                  }),
                  c.text);
    }
    settings_.beamMode = BeamMode::grouped;
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  w.beamBegin(2);
                  w.beamEnd(1);
                  w.beamBegin(1);
                  w.beamEnd(2);
              }),
              "\\beamBegin \\beamEnd ");
}

TEST_F(GmnWriterTest, TagTexts) {
    EXPECT_EQ(inSegment([](GmnWriter& w) {
                  w.tieBegin(1);
                  w.tieEnd(1);
                  w.slurBegin(2);
                  w.slurEnd(2);
                  w.cueBegin();
                  w.cueEnd();
                  w.graceBegin();
                  w.graceEnd();
                  w.barLine();
              }),
              "\\tieBegin:1 \\tieEnd:1 \\slurBegin:2 \\slurEnd:2 \\cueBegin \\cueEnd \\grace( ) |\n");
    settings_.measureNewlines = false;
    EXPECT_EQ(inSegment([](GmnWriter& w) { w.barLine(); }), "|");
}

TEST_F(GmnWriterTest, DocumentFrame) {
    const std::string banner = "%**************************************************";
    EXPECT_EQ(written([](GmnWriter& w) {
                  w.openDocument();
                  w.openSegment(-1, 1);
                  w.selectStaff(1);
                  w.closeSegment();
                  w.openSegment(3, 2);
                  w.closeSegment();
                  w.closeDocument();
              }),
              "{\n\n" + banner + "\n% subtrack 1 from unmarked track\n" + banner +
                  "\n[ \\staff<1> \\beamsOff ],\n\n" + banner + "\n% subtrack 2 from track 3\n" + banner +
                  "\n[ \\staff<1> \\beamsOff ]\n}\n");
    settings_.trackComments = false;
    settings_.beamMode = BeamMode::automatic;
    EXPECT_EQ(written([](GmnWriter& w) {
                  w.openDocument();
                  w.openSegment(0, 1);
                  w.closeSegment();
                  w.closeDocument();
              }),
              "{\n\n[ \\staff<1> \\beamsAuto ]\n}\n");
}

TEST_F(GmnWriterTest, NothingOfASegmentLeaksIntoTheNext) {
    settings_.trackComments = false;
    EXPECT_EQ(written([](GmnWriter& w) {
                  w.openSegment(-1, 1);
                  w.selectStaff(2);
                  w.stemsUp();
                  w.setKey(3);
                  w.chordBegin(-1);
                  w.writeEvent('c', 0, 1, 1, 4, 0);
                  w.openSegment(-1, 2);
                  w.stemsUp();
                  w.writeEvent('c', 0, 1, 1, 4, 0);
              }),
              "\n\n[ \\staff<1> \\beamsOff \\staff<2> \\stemsUp { \\key<3> c1*1/4 ,\n\n[ \\staff<1> "
              "\\beamsOff \\stemsUp "
              "c1*1/4 ");
}

} // namespace
} // namespace vostrel
