#include "ScoreLayout.h"
#include "ScoreFile.h"
#include "kelvane/FinaleHostApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kelvane::host {
namespace {

// Bytes of a record, written as runs of hexadecimal bytes at their offsets; every other byte is 0.
struct Run {
    std::size_t offset;
    const char* bytes;
};

// A run that reaches past the size throws through at, so a mistyped offset cannot pass unnoticed.
std::vector<unsigned char> recordOf(std::size_t size, std::initializer_list<Run> runs) {
    std::vector<unsigned char> record(size, 0);
    for (const Run& run : runs) {
        std::istringstream hex(run.bytes);
        std::size_t at = run.offset;
        // Reading stops at the end of the text, or at the first piece that is not hexadecimal.
        for (unsigned value = 0; hex >> std::hex >> value;) {
            record.at(at++) = static_cast<unsigned char>(value);
        }
    }
    return record;
}

std::string dump(const std::vector<unsigned char>& bytes) {
    std::string text;
    // Just enough for two digits, a separator and the terminating null.
    char hex[4];
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        std::snprintf(hex, sizeof hex, "%02x%c", bytes[index], index % 16 == 15 ? '\n' : ' ');
        text += hex;
    }
    return text;
}

std::vector<unsigned char> entryAt(const FrameEntries& frame, int index) {
    // Plain iterator arithmetic without a check: the index must be below the frame's count, which
    // is why tests assert the count first where they read several entries.
    const auto begin = frame.bytes.begin() + index * FINALE_ENTRY_SIZE;
    return std::vector<unsigned char>(begin, begin + FINALE_ENTRY_SIZE);
}

LaidOutScore layOut(const std::string& json) {
    const ScoreFileResult read = parseScore(json, "t.json");
    // An ASSERT returns without a value and cannot stand in a function that returns one. After a
    // parse error the caller therefore gets an empty score.
    EXPECT_TRUE(read.score) << read.error;
    return read.score ? layOutScore(*read.score) : LaidOutScore();
}

std::size_t frameIndex(const LaidOutScore& score, int staff, int measure, int layer) {
    // Staff and measure count from 1, the layer from 0. With two measures, staff 2, measure 1,
    // layer 0 is (1 * 2 + 0) * 4 + 0 = 8.
    return static_cast<std::size_t>(((staff - 1) * score.measureCount + measure - 1) * 4 + layer);
}

// Seven entries: 1 to 4 in the first measure, 5 in the second, 6 the rest in the third layer, and
// 7 in the second staff. The second measure gives no meter and so keeps 6/8.
const char* const gMajorScore = R"({
  "measures": [{"meter": "6/8", "key": "G"}, {"key": "c"}],
  "staves": [
    {"layers": [[[
      {"notes": [{"pitch": "f#1", "tieStart": true}, "a&1"], "duration": "1/8", "beamStart": true, "lyric": "la"},
      {"rest": true, "duration": "1/8", "beamBreak": true, "lyric": {"text": "oh", "kind": "section"}},
      {"notes": ["c2"], "duration": "1/16", "grace": true},
      {"notes": [{"pitch": "e&0", "tieEnd": true}], "duration": "1/4", "lyric": "lo"}
    ], [
      {"notes": ["e&0"], "duration": "3/4"}
    ]], [], [[], [{"rest": true, "duration": "3/4"}]]]},
    {"layers": [[[{"notes": ["d1"], "duration": "3/4"}]]]}
  ]
})";

TEST(ScoreLayout, ChordWithTieBeamAndLyricInGMajor) {
    const LaidOutScore score = layOut(gMajorScore);
    const std::vector<unsigned char> expected =
        recordOf(FINALE_ENTRY_SIZE,
                 {
                     {0, "01 00 00 00"},                    // entry number 1
                     {4, "00 02"},                          // dura 512, an eighth
                     {8, "00 08 10 40"},                    // ef: note, beam group begins, lyric
                     {14, "02 00"},                         // two notes
                     {16, "ff ff 00 00 01 00 00 00 00 40"}, // f#1: tcd -1 from g, no alteration beyond the
                                                            // key's, id 1, tie begins
                     {26, "01 00 ff ff 02 00 00 00 00 00"}, // a&1: tcd 1, a flat against the key, id 2
                     {136, "00 00 00 00"},                  // elldur 0
                     {140, "00 02 00 00"},                  // actdur 512
                 });
    const std::vector<unsigned char> entry = entryAt(score.frames[frameIndex(score, 1, 1, 0)], 0);
    EXPECT_EQ(entry, expected) << "got\n" << dump(entry) << "expected\n" << dump(expected);
}

TEST(ScoreLayout, RestGraceNoteAndLaterEntries) {
    const LaidOutScore score = layOut(gMajorScore);
    const FrameEntries& frame = score.frames[frameIndex(score, 1, 1, 0)];
    // These have to hold before entryAt may cut the entries out of the bytes.
    ASSERT_EQ(frame.count, 4);
    ASSERT_EQ(frame.bytes.size(), 4u * FINALE_ENTRY_SIZE);
    const std::vector<unsigned char> rest =
        recordOf(FINALE_ENTRY_SIZE, {
                                        {0, "02 00 00 00"},
                                        {4, "00 02"},
                                        {8, "00 04 10 00"}, // rest: secondary beam break and lyric only
                                        {14, "01 00"},
                                        {20, "01 00"}, // one note record in use, id 1, no pitch
                                        {136, "00 02 00 00"},
                                        {140, "00 02 00 00"},
                                    });
    EXPECT_EQ(entryAt(frame, 1), rest) << dump(entryAt(frame, 1));
    // The notated sixteenth stays as 256, while the start is 1024, after two eighths of 512. The
    // entry that follows has the same start, because the grace note has no length.
    const std::vector<unsigned char> grace =
        recordOf(FINALE_ENTRY_SIZE, {
                                        {0, "03 00 00 00"},
                                        {4, "00 01"},
                                        {8, "00 00 00 40"},
                                        {14, "01 00"},
                                        {16, "03 00 00 00 01 00"}, // c2: tcd 3 from g1
                                        {136, "00 04 00 00"},
                                        {140, "00 00 00 00"}, // at the next note's place, no time of its own
                                    });
    EXPECT_EQ(entryAt(frame, 2), grace) << dump(entryAt(frame, 2));
    const std::vector<unsigned char> tiedEnd =
        recordOf(FINALE_ENTRY_SIZE,
                 {
                     {0, "04 00 00 00"},
                     {4, "00 04"},
                     {8, "00 00 10 40"},
                     {14, "01 00"},
                     {16, "f7 ff ff ff 01 00 00 00 00 20"}, // e&0: tcd -9 from g1, a flat against G, tie ends
                     {136, "00 04 00 00"},
                     {140, "00 04 00 00"},
                 });
    EXPECT_EQ(entryAt(frame, 3), tiedEnd) << dump(entryAt(frame, 3));
}

TEST(ScoreLayout, NotesCountFromTheTonicOfTheirMeasuresKey) {
    const LaidOutScore score = layOut(gMajorScore);
    // Measure 2 is in c minor (three flats): e&0 is the third below the tonic c1, as the key has it.
    const std::vector<unsigned char> entry = entryAt(score.frames[frameIndex(score, 1, 2, 0)], 0);
    // The tonic c1 is step 0 and e0 lies five steps below it; -5 in two little-endian bytes is FB
    // FF.
    EXPECT_EQ(entry[16], 0xFB); // tcd -5
    EXPECT_EQ(entry[17], 0xFF);
    EXPECT_EQ(entry[18], 0x00); // no alteration beyond the key's
    EXPECT_EQ(entry[0], 5) << "entries are numbered staff by staff, measure by measure, layer by layer";
    // G has one sharp; c minor has three flats, FD as a byte, with 0x100 for minor.
    EXPECT_EQ(score.keyCodes, (std::vector<std::int16_t>{0x001, 0x1FD}));
}

TEST(ScoreLayout, EveryStaffMeasureAndLayerHasAFrame) {
    const LaidOutScore score = layOut(gMajorScore);
    EXPECT_EQ(score.staffCount, 2);
    EXPECT_EQ(score.measureCount, 2);
    // 2 staves * 2 measures * 4 layers, whether or not anything is written there.
    ASSERT_EQ(score.frames.size(), 16u);
    // The layer changes fastest, then the measure, then the staff. Index 4 is staff 1, measure 2,
    // first layer; index 6 is the third layer of that measure; index 8 begins staff 2.
    const int counts[16] = {4, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t index = 0; index < 16; ++index) {
        EXPECT_EQ(score.frames[index].count, counts[index]) << "frame " << index;
        EXPECT_EQ(score.frames[index].bytes.size(),
                  static_cast<std::size_t>(counts[index]) * FINALE_ENTRY_SIZE);
    }
    EXPECT_EQ(entryAt(score.frames[frameIndex(score, 2, 1, 0)], 0)[0], 7);
}

TEST(ScoreLayout, MeasureSpecsGiveBeatsAndBeatLength) {
    const LaidOutScore score = layOut(gMajorScore);
    const RecordKey second{FINALE_TAG_MEASURE_SPEC, {0x02, 0x00, 0x00, 0x00}};
    ASSERT_EQ(score.records.count(second), 1u);
    // Beats are at offset 4 and the beat length at offset 6: an eighth is 4096 / 8 = 512, or 00
    // 02.
    EXPECT_EQ(score.records.at(second), recordOf(FINALE_MEASURE_SPEC_SIZE, {{4, "06 00 00 02"}}))
        << "6 beats of 512";
    // A score without staves still gets its measure records. The whole-note beat of 2/1 is 4096,
    // written 00 10.
    const LaidOutScore common = layOut(R"({"measures": [{"meter": "4/4"}, {"meter": "2/1"}], "staves": []})");
    EXPECT_EQ(common.records.at(RecordKey{FINALE_TAG_MEASURE_SPEC, {0x01, 0x00, 0x00, 0x00}}),
              recordOf(FINALE_MEASURE_SPEC_SIZE, {{4, "04 00 00 04"}}));
    EXPECT_EQ(common.records.at(RecordKey{FINALE_TAG_MEASURE_SPEC, {0x02, 0x00, 0x00, 0x00}}),
              recordOf(FINALE_MEASURE_SPEC_SIZE, {{4, "02 00 00 10"}}));
}

TEST(ScoreLayout, LyricsAreAssignedUnderTheirKindsTagAndNumbered) {
    const LaidOutScore score = layOut(gMajorScore);
    // An empty vector stands for "no such record". The entry number fills only the first of the
    // key's six bytes, so this works for entries up to 255.
    const auto assignment = [&score](std::uint32_t tag, unsigned char entry) {
        const auto found = score.records.find(RecordKey{tag, {entry, 0, 0, 0, 0, 0}});
        return found == score.records.end() ? std::vector<unsigned char>() : found->second;
    };
    EXPECT_EQ(assignment(FINALE_TAG_LYRIC_FIRST, 1),
              recordOf(FINALE_LYRIC_ASSIGNMENT_SIZE, {{0, "01 00 01 00"}}));
    // The second number counts the texts under one tag, so "lo" is text 2 although it belongs to
    // entry 4.
    EXPECT_EQ(assignment(FINALE_TAG_LYRIC_FIRST, 4),
              recordOf(FINALE_LYRIC_ASSIGNMENT_SIZE, {{0, "01 00 02 00"}}));
    // Each tag has a count of its own, so the section lyric starts again at 1.
    EXPECT_EQ(assignment(FINALE_TAG_LYRIC_THIRD, 2),
              recordOf(FINALE_LYRIC_ASSIGNMENT_SIZE, {{0, "01 00 01 00"}}));
    // Entry 2 has its lyric under another tag, and the grace note, entry 3, has none.
    EXPECT_TRUE(assignment(FINALE_TAG_LYRIC_FIRST, 2).empty());
    EXPECT_TRUE(assignment(FINALE_TAG_LYRIC_FIRST, 3).empty());
    const std::map<TextKey, std::string> texts = {{{FINALE_TAG_LYRIC_FIRST, 1, 1}, "la"},
                                                  {{FINALE_TAG_LYRIC_FIRST, 1, 2}, "lo"},
                                                  {{FINALE_TAG_LYRIC_THIRD, 1, 1}, "oh"}};
    EXPECT_EQ(score.texts, texts);
}

TEST(ScoreLayout, TupletsAreRoundedAtBothEndsSoTheGroupKeepsItsLength) {
    const LaidOutScore score = layOut(R"({"measures": [{"meter": "2/4"}], "staves": [{"layers": [[[
        {"notes": ["c1"], "duration": "1/8", "played": "1/12"},
        {"notes": ["d1"], "duration": "1/8", "played": "1/12"},
        {"notes": ["e1"], "duration": "1/8", "played": "1/12"},
        {"notes": ["f1"], "duration": "1/4"}]]]}]})");
    const FrameEntries& frame = score.frames[0];
    ASSERT_EQ(frame.count, 4);
    // Start and length of each entry. A twelfth is 341.33 units, so the ends fall at 341.33,
    // 682.67 and 1024 and round to 341, 683 and 1024. The lengths are the differences, 341, 342
    // and 341, which add up to 1024; rounding each length alone would give 1023.
    const int expected[4][2] = {{0, 341}, {341, 342}, {683, 341}, {1024, 1024}};
    for (int index = 0; index < 4; ++index) {
        const std::vector<unsigned char> entry = entryAt(frame, index);
        // Joins the low and the high byte; the two bytes above them are not looked at, which is
        // enough for values up to 65535.
        EXPECT_EQ(entry[136] | entry[137] << 8, expected[index][0]) << "elldur of entry " << index;
        EXPECT_EQ(entry[140] | entry[141] << 8, expected[index][1]) << "actdur of entry " << index;
        // The notated length is not touched by the tuplet: an eighth stays 512.
        EXPECT_EQ(entry[4] | entry[5] << 8, index < 3 ? 512 : 1024) << "dura of entry " << index;
    }
}

TEST(ScoreLayout, ATupletIsKeptAtTheEntryWhereItBegins) {
    Score score;
    score.measures.push_back(Measure{3, 4, 0});
    Staff& staff = score.staves.emplace_back();
    staff.layers[0].resize(1);
    for (int index = 0; index < 2; ++index) {
        Entry entry;
        entry.notes.push_back(Note{});
        entry.duration = Fraction{1, 4};
        entry.played = Fraction{3, 28};
        entry.start = Fraction{3 * index, 28};
        staff.layers[0][0].push_back(entry);
    }
    staff.layers[0][0][0].tuplet = Tuplet{7, 3, Fraction{7, 4}};
    const LaidOutScore laidOut = layOutScore(score);
    const std::vector<unsigned char> first = entryAt(laidOut.frames[0], 0);
    const std::vector<unsigned char> second = entryAt(laidOut.frames[0], 1);
    EXPECT_EQ(first[10], 0x08) << "ef has the tuplet bit 0x00080000";
    EXPECT_EQ(second[10], 0x00);
    const auto definition = laidOut.records.find(RecordKey{FINALE_TAG_TUPLET, {1, 0, 0, 0, 0, 0}});
    ASSERT_NE(definition, laidOut.records.end());
    EXPECT_EQ(dump(definition->second), dump(recordOf(FINALE_TUPLET_SIZE, {{0, "07 00 03 00 00 1c 00 00"}})))
        << "7 in the time of 3 over 7 quarters (7168 units)";
}

// Positions and lengths are rounded by long division: a denominator near 2^62 gives the right
// units, where the product with 2 x 4096 would overflow.
TEST(ScoreLayout, PositionsOfHugeDenominatorsAreRoundedExactly) {
    Score score;
    score.measures.push_back(Measure{4, 4, 0});
    Staff& staff = score.staves.emplace_back();
    staff.layers[0].resize(1);
    const std::int64_t huge = (std::int64_t{1} << 62) + 1;
    Entry note;
    note.notes.push_back(Note{});
    note.duration = Fraction{1, 2};
    note.played = Fraction{huge / 2 + 1, huge}; // just over a half
    Entry grace = note;
    grace.grace = true;
    grace.duration = Fraction{1, 8};
    grace.played = Fraction{};
    grace.start = Fraction{huge / 4, huge}; // just under a quarter
    staff.layers[0][0] = {note, grace};
    const LaidOutScore laidOut = layOutScore(score);
    const FrameEntries& frame = laidOut.frames[0];
    const std::vector<unsigned char> laidNote = entryAt(frame, 0);
    const std::vector<unsigned char> laidGrace = entryAt(frame, 1);
    EXPECT_EQ(laidNote[140] | laidNote[141] << 8, 2048) << "actdur";
    EXPECT_EQ(laidGrace[136] | laidGrace[137] << 8, 1024) << "elldur";
}

} // namespace
} // namespace kelvane::host
