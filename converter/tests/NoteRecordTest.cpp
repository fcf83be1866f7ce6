#include "NoteRecord.h"
#include "Options.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

using NoteRecordTest = VostrelTest;

// A quarter note line with the given pitch field (columns 1-5) and duration 4.
std::string noteWithPitch(const std::string& pitch) {
    // museLine places each text at its 1-based column. The duration field is columns 6 to 8 and is
    // right-aligned, so two blanks put the 4 in column 8; a 4 in column 6 is refused, as a case
    // further down shows.
    return museLine({{1, pitch}, {6, "  4"}, {17, "q"}});
}

TEST_F(NoteRecordTest, PitchFieldForms) {
    struct Case {
        const char* pitch;
        char letter;
        int alteration;
        int octave;
    };
    // Each # adds 1 to the alteration and each f takes 1 away, two at most. A rest has the letter
    // r and leaves alteration and octave at 0.
    const Case cases[] = {
        {"C4", 'C', 0, 4},    {"C#4", 'C', 1, 4}, {"C##4", 'C', 2, 4}, {"Bf3", 'B', -1, 3},
        {"Eff0", 'E', -2, 0}, {"G9", 'G', 0, 9},  {"rest", 'r', 0, 0},
    };
    for (const Case& c : cases) {
        // The log is printed with a failed result, since it names the column that was refused.
        const auto parsed = parseLine<NoteRecord>(noteWithPitch(c.pitch));
        EXPECT_EQ(parsed.result, 0) << c.pitch << parsed.log;
        EXPECT_EQ(parsed.record->pitchLetter(), c.letter) << c.pitch;
        EXPECT_EQ(parsed.record->alteration(), c.alteration) << c.pitch;
        EXPECT_EQ(parsed.record->octave(), c.octave) << c.pitch;
        EXPECT_FALSE(parsed.record->chordTone());
        EXPECT_EQ(parsed.record->duration(), 4);
    }
}

TEST_F(NoteRecordTest, MalformedPitchFieldsStopReading) {
    // Each form breaks one rule: H is no pitch letter, C and C# lack the octave, Cx4 has an
    // unknown sign, C4x and C#4x have a character too many, Cfff has a third flat, and a rest must
    // be spelled out exactly as rest.
    for (const char* pitch : {"H4", "C", "Cx4", "C#", "C4x", "C#4x", "Cfff", "ra", "restx", "r4"}) {
        const auto parsed = parseLine<NoteRecord>(noteWithPitch(pitch));
        EXPECT_EQ(parsed.result, -1) << pitch;
        EXPECT_EQ(parsed.log, "ERROR near line 7 column 1:while parsing pitch information\n") << pitch;
    }
}

TEST_F(NoteRecordTest, ColumnFaultsGiveTheirMessages) {
    struct Case {
        const char* name;
        std::string line;
        int result;
        const char* log;
    };
    // The column in a message is where the field begins, or the faulty character itself in a
    // longer field: [[x starts in column 26, so the x is reported in 28. The pitch of a grace note
    // begins in column 2, and in 3 when a blank before it marks a chord tone. Faults in columns
    // that have to be blank give a plain parse error without a column.
    const Case cases[] = {
        {"blank duration", museLine({{1, "C4"}, {17, "q"}}), -1,
         "ERROR near line 7 column 6:while parsing duration\n"},
        {"left-aligned duration", museLine({{1, "C4"}, {6, "4"}}), -1,
         "ERROR near line 7 column 6:while parsing duration\n"},
        {"tie column", museLine({{1, "C4"}, {6, "  4"}, {9, "x"}}), -1,
         "ERROR near line 7 column 9:while parsing tie flag\n"},
        {"columns 10-12", museLine({{1, "C4"}, {6, "  4"}, {12, "a"}}), -1,
         "ERROR near line 7:parse error\n"},
        {"note type", museLine({{1, "C4"}, {6, "  4"}, {17, "k"}}), 0,
         "WARNING near line 7 column 17:while parsing note type\n"},
        {"dots", museLine({{1, "C4"}, {6, "  4"}, {18, ","}}), -1,
         "ERROR near line 7 column 18:while parsing dots of prolongation\n"},
        {"accidental", museLine({{1, "C4"}, {6, "  4"}, {19, "k"}}), 0,
         "WARNING near line 7 column 19:while parsing notated accidentals\n"},
        {"stem", museLine({{1, "C4"}, {6, "  4"}, {23, "x"}}), 0,
         "WARNING near line 7 column 23:while parsing stem direction\n"},
        {"staff", museLine({{1, "C4"}, {6, "  4"}, {24, "3"}}), -1,
         "ERROR near line 7 column 24:while parsing staff assignment\n"},
        {"column 25", museLine({{1, "C4"}, {6, "  4"}, {25, "x"}}), -1, "ERROR near line 7:parse error\n"},
        {"beam code", museLine({{1, "C4"}, {6, "  4"}, {26, "[[x"}}), -1,
         "ERROR near line 7 column 28:while parsing beam code\n"},
        {"level mark in the notations", museLine({{1, "C4"}, {6, "  4"}, {32, "&("}}), 0,
         "WARNING near line 7 column 32:level feature not supported!\n"},
        {"cue note with a digit in column 6", museLine({{1, "cC4"}, {6, "4"}}), -1,
         "ERROR near line 7:parse error\n"},
        {"cue chord tone with a digit in column 7", museLine({{1, "c C4"}, {7, "4"}}), -1,
         "ERROR near line 7:parse error\n"},
        {"grace type", museLine({{1, "gC4"}, {8, "B"}}), 0,
         "WARNING near line 7 column 8:while parsing note type\n"},
        {"grace column 9", museLine({{1, "gC4"}, {8, "6-"}}), -1, "ERROR near line 7:parse error\n"},
        {"grace pitch", museLine({{1, "gX4"}, {8, "6"}}), -1,
         "ERROR near line 7 column 2:while parsing pitch information\n"},
        {"grace chord tone pitch", museLine({{1, "g X4"}, {8, "6"}}), -1,
         "ERROR near line 7 column 3:while parsing pitch information\n"},
        {"chord tone pitch", museLine({{1, " X4"}, {6, "  4"}}), -1,
         "ERROR near line 7 column 2:while parsing pitch information\n"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLine<NoteRecord>(c.line);
        EXPECT_EQ(parsed.result, c.result) << c.name;
        EXPECT_EQ(parsed.log, c.log) << c.name;
    }
}

TEST_F(NoteRecordTest, WarningsKeepTheirDefaults) {
    // Three faulty fields on one line show that reading goes on after each warning. The rejected
    // character must not be stored: the fields keep their blank, and the grace type keeps its '0'.
    const auto parsed =
        parseLine<NoteRecord>(museLine({{1, "C4"}, {6, "  4"}, {17, "k"}, {19, "k"}, {23, "x"}}));
    EXPECT_EQ(parsed.record->noteType(), ' ');
    EXPECT_EQ(parsed.record->accidental(), ' ');
    EXPECT_EQ(parsed.record->stem(), ' ');
    const auto grace = parseLine<NoteRecord>(museLine({{1, "gC4"}, {8, "B"}}));
    EXPECT_EQ(grace.record->graceType(), '0');
}

TEST_F(NoteRecordTest, ColumnsOfAFullNoteLine) {
    const auto parsed = parseLine<NoteRecord>(museLine({{1, "F#4"},
                                                        {6, " 12-"},
                                                        {15, "2"},
                                                        {17, "e"},
                                                        {18, ":"},
                                                        {19, "#"},
                                                        {23, "d"},
                                                        {24, "2"},
                                                        {26, "=["},
                                                        {32, "([{z"}}));
    const NoteRecord& note = *parsed.record;
    EXPECT_EQ(parsed.log, "");
    EXPECT_EQ(note.duration(), 12);
    EXPECT_TRUE(note.tieFlag());
    EXPECT_TRUE(note.isTied());
    EXPECT_EQ(note.track(), 2);
    EXPECT_EQ(note.noteType(), 'e');
    EXPECT_EQ(note.dots(), 2);
    EXPECT_EQ(note.accidental(), '#');
    EXPECT_EQ(note.stem(), 'd');
    EXPECT_EQ(note.staff(), 2);
    EXPECT_EQ(std::string(note.beamCodes().begin(), note.beamCodes().end()), "=[    ");
    for (int slot = 0; slot < slurSlots; ++slot) {
        EXPECT_TRUE(note.slurBegin(slot));
        EXPECT_FALSE(note.slurEnd(slot));
    }
}

TEST_F(NoteRecordTest, NotationsSetTiesAndSlurEndsAndLevelMarksHideTheNextColumn) {
    const auto ends = parseLine<NoteRecord>(museLine({{1, "C4"}, {6, "  4"}, {32, ". )]}x -"}}));
    EXPECT_TRUE(ends.record->notationTie());
    EXPECT_TRUE(ends.record->isTied());
    for (int slot = 0; slot < slurSlots; ++slot)
        EXPECT_TRUE(ends.record->slurEnd(slot)) << slot;
    const auto hidden = parseLine<NoteRecord>(museLine({{1, "C4"}, {6, "  4"}, {32, "&("}}));
    EXPECT_FALSE(hidden.record->slurBegin(0));
    const auto late = parseLine<NoteRecord>(museLine({{1, "C4"}, {6, "  4"}, {43, "("}, {44, ")"}}));
    EXPECT_TRUE(late.record->slurBegin(0));
    EXPECT_FALSE(late.record->slurEnd(0)) << "column 44 is not read";
}

TEST_F(NoteRecordTest, BeamCodesAreCheckedOnlyWhenBeamsComeFromThem) {
    struct Case {
        const char* codes;
        int count;
        int change;
        const char* log;
    };
    const Case cases[] = {
        {"[", 1, 1, ""},
        {"==[", 3, 1, ""},
        {"=]]", 1, -2, ""},
        {"]]", 0, -2, ""},
        {"[]", 1, 1, "WARNING near line 7 column 27:unclear beam syntax\n"},
        {" [", 0, 0, "WARNING near line 7 column 27:unclear beam syntax\n"},
        {"[=", 2, 1, "WARNING near line 7 column 27:unclear beam syntax\n"},
        {"]/", 0, -1, ""},
        {"/\\", 0, 0, ""},
    };
    for (BeamMode mode : {BeamMode::grouped, BeamMode::perLevel, BeamMode::automatic, BeamMode::off}) {
        const bool checked = mode == BeamMode::grouped || mode == BeamMode::perLevel;
        NoteReading reading;
        reading.beamCodesRead = beamsFromCodes(mode);
        for (const Case& c : cases) {
            const auto parsed = parseNoteLine(museLine({{1, "C4"}, {6, "  2"}, {26, c.codes}}), reading);
            EXPECT_EQ(parsed.result, 0);
            EXPECT_EQ(parsed.record->beamCount(), checked ? c.count : 0) << c.codes;
            EXPECT_EQ(parsed.record->beamChange(), checked ? c.change : 0) << c.codes;
            EXPECT_EQ(parsed.log, checked ? c.log : "") << c.codes;
        }
    }
}

TEST_F(NoteRecordTest, CueAndGraceNotesTakeNoTimeAndLeaveTheLastDuration) {
    NoteReading reading;
    reading.lastNoteDuration = 6;
    const auto grace = parseNoteLine(museLine({{1, "gBf4"}, {8, "6"}, {17, "e"}}), reading);
    EXPECT_EQ(grace.log, "");
    EXPECT_EQ(grace.record->noteKind(), NoteKind::grace);
    EXPECT_EQ(grace.record->graceType(), '6');
    EXPECT_EQ(grace.record->alteration(), -1);
    EXPECT_EQ(grace.record->duration(), 0);
    EXPECT_FALSE(grace.record->chordTone());
    const auto cueChordTone = parseNoteLine(museLine({{1, "c D5"}, {8, "A"}}), reading);
    EXPECT_EQ(cueChordTone.log, "");
    EXPECT_EQ(cueChordTone.record->noteKind(), NoteKind::cue);
    EXPECT_TRUE(cueChordTone.record->chordTone());
    EXPECT_EQ(reading.lastNoteDuration, 6);
}

TEST_F(NoteRecordTest, AChordToneWithoutDurationTakesTheLastNoteDuration) {
    // C4 sets the last duration to 3. The measure, the $ line and the grace note leave it alone,
    // so E4 takes 3. G4 has its own 2, which replaces the 3, and B4 then takes 2.
    Converter converter;
    readRecords(converter, {"$  Q:4", "C4     3        q", "measure 1", "$  K:1", "gD4    6", padded(" E4"),
                            padded(" G4    2"), padded(" B4")});
    const std::vector<NoteRecord*> notes = notesOf(converter.records);
    // The checks below index up to 4, so a shorter result has to end the test here.
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_TRUE(notes[2]->chordTone());
    EXPECT_EQ(notes[2]->duration(), 3) << "measure, attributes and grace lines do not count";
    EXPECT_EQ(notes[3]->duration(), 2);
    EXPECT_EQ(notes[4]->duration(), 2);
}

TEST_F(NoteRecordTest, AChordToneWithoutDurationAsFirstNoteFails) {
    // A single line read on its own has no note before it, so there is no duration to take over.
    const auto parsed = parseLine<NoteRecord>(padded(" E4"));
    EXPECT_EQ(parsed.result, -1);
    EXPECT_EQ(parsed.log, "ERROR near line 7 column 6:while parsing duration\n");
}

TEST_F(NoteRecordTest, PitchKeysSeparateSpellings) {
    struct Case {
        const char* pitch;
        int key;
    };
    // The keys are the letter's character code plus 8 times the octave, plus 80 times the
    // alteration, plus 96. For C4 that is 67 + 32 + 0 + 96 = 195, and for Aff0 it is 65 + 0 - 160
    // + 96 = 1. The lowest pitch thus stays above the 0 of a rest. Letters span 7 values and
    // octaves 0 to 9 stay under 80, so no two spellings share a key.
    const Case cases[] = {{"C4", 195}, {"rest", 0}, {"Aff0", 1}, {"G##9", 399}, {"F#4", 70 + 32 + 80 + 96}};
    for (const Case& c : cases)
        EXPECT_EQ(parseLine<NoteRecord>(noteWithPitch(c.pitch)).record->pitchKey(), c.key) << c.pitch;
    // The two notes are the same key on a piano but not the same spelling: F#4 gives 278 and Gf4
    // gives 119.
    EXPECT_NE(parseLine<NoteRecord>(noteWithPitch("F#4")).record->pitchKey(),
              parseLine<NoteRecord>(noteWithPitch("Gf4")).record->pitchKey());
}

TEST_F(NoteRecordTest, GroupStatesCombineBeginAndEndIntoSingle) {
    struct Case {
        int state;
        int applied;
        int result;
    };
    const Case cases[] = {{groupNone, groupBegin, groupBegin}, {groupBegin, groupEnd, groupSingle},
                          {groupEnd, groupBegin, groupSingle}, {groupPart, groupEnd, groupEnd},
                          {groupSingle, groupPart, groupPart}, {groupBegin, groupBegin, groupBegin}};
    for (const Case& c : cases) {
        int state = c.state;
        applyGroupState(state, c.applied);
        EXPECT_EQ(state, c.result) << c.state << " then " << c.applied;
    }
}

TEST_F(NoteRecordTest, DescribeNamesTheNote) {
    auto note = parseLine<NoteRecord>(museLine({{1, "Bf3"}, {6, "  2"}, {26, "=["}, {32, "(-"}}));
    note.record->setTime(8);
    note.record->applyChordState(groupBegin);
    note.record->setSlurId(0, 3);
    note.record->setTieBeginId(5);
    EXPECT_EQ(describeText(*note.record),
              "at time 8 normal note, pitch B,chromatic -1, octave 3, duration 2,begin of chord,2 beams (1 "
              "new)slurs: +0 (id:3)begin tie 5");
}

} // namespace
} // namespace vostrel
