#include "ScoreFile.h"
#include "ScoreInput.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane::host {
namespace {

// A score of one 4/4 measure in C whose only layer holds the given entries.
std::string withEntries(const std::string& entries) {
    // The three opening brackets are the list of layers, the first layer, and its first measure.
    // The entries are pasted in as they are, so several can be given with commas between them.
    return R"({"measures": [{"meter": "4/4"}], "staves": [{"layers": [[[)" + entries + "]]]}]}";
}

const std::vector<Entry>& entriesOf(const Score& score) {
    // The at calls throw if the staff or measure is missing, which fails the test instead of
    // reading outside the vectors. The reference points into the score, so the score has to
    // outlive it.
    return score.staves.at(0).layers[0].at(0);
}

bool same(const Fraction& a, std::int64_t numerator, std::int64_t denominator) {
    // Compares the fields and not the value, so it also demands lowest terms: 2/4 would not pass
    // for 1/2.
    return a.numerator == numerator && a.denominator == denominator;
}

TEST(ScoreFile, ReadsTheExampleScore) {
    // The folder macro has to expand to a string literal, as it is joined to the file name at
    // compile time.
    const ScoreFileResult read = readScore(KELVANE_TEST_HOST_EXAMPLES_DIR "/example.json");
    ASSERT_TRUE(read.score) << read.error;
    const Score& score = *read.score;
    ASSERT_EQ(score.measures.size(), 4u);
    EXPECT_EQ(score.measures[0].beats, 4);
    EXPECT_EQ(score.measures[1].beats, 4) << "a measure without a meter keeps the one before";
    // From here the meter is 3/4; the last measure's beat unit is checked below.
    EXPECT_EQ(score.measures[2].beats, 3);
    EXPECT_EQ(score.measures[3].beatUnit, 4);
    ASSERT_EQ(score.staves.size(), 1u);
    const Layer& layer = score.staves[0].layers[0];
    ASSERT_EQ(layer.size(), 4u);
    // A layer without measures is empty itself, whereas layer[2] below is a measure without
    // entries inside a layer that goes on.
    EXPECT_TRUE(score.staves[0].layers[1].empty());
    ASSERT_EQ(layer[0].size(), 4u);
    EXPECT_TRUE(layer[0][1].beamStart);
    EXPECT_EQ(layer[0][3].notes.size(), 3u);
    // Starts are fractions of a whole note counted from the beginning of the measure, so the chord
    // comes in on the third quarter.
    EXPECT_TRUE(same(layer[0][3].start, 1, 2));
    EXPECT_TRUE(layer[1][0].grace);
    // A tie is marked at both ends: on the note that begins it and on the note in the following
    // entry that ends it.
    EXPECT_TRUE(layer[1][1].notes[0].tieStart);
    EXPECT_TRUE(layer[1][2].notes[0].tieEnd);
    EXPECT_TRUE(layer[2].empty());
    EXPECT_TRUE(same(layer[3][0].duration, 3, 4));
}

TEST(ScoreFile, EntriesFollowOneAnotherUnlessPlacedAndGraceNotesTakeNoTime) {
    const ScoreFileResult read =
        parseScore(withEntries(R"({"notes": ["c1"], "duration": "1/8", "played": "1/12"},
                       {"notes": ["d1"], "duration": "1/8", "grace": true},
                       {"notes": ["e1"], "duration": "1/8", "played": "1/12"},
                       {"rest": true, "duration": "1/4", "position": "1/2"},
                       {"notes": ["f#0", "b&&-1"], "duration": "3/8"})"),
                   "t.json");
    ASSERT_TRUE(read.score) << read.error;
    const std::vector<Entry>& entries = entriesOf(*read.score);
    // Each start is the previous start plus the previous played length. The first entry lasts
    // 1/12, so the grace note begins at 1/12, and as it takes no time the next entry begins there
    // too.
    EXPECT_TRUE(same(entries[0].start, 0, 1));
    EXPECT_TRUE(same(entries[0].played, 1, 12));
    EXPECT_TRUE(same(entries[1].start, 1, 12));
    EXPECT_TRUE(same(entries[1].played, 0, 1));
    EXPECT_TRUE(same(entries[2].start, 1, 12));
    EXPECT_TRUE(entries[3].notes.empty());
    // Without its position the rest would begin at 1/12 + 1/12 = 1/6; the given place wins, and
    // later entries count on from it: 1/2 + 1/4 = 3/4.
    EXPECT_TRUE(same(entries[3].start, 1, 2));
    EXPECT_TRUE(same(entries[4].start, 3, 4));
    // This entry ends at 3/4 + 3/8 = 9/8, past the end of the 4/4 measure, and is still accepted.
    EXPECT_TRUE(same(entries[4].played, 3, 8)) << "played defaults to the notated duration";
    // Diatonic steps count from c1 as 0, seven to an octave: c0 is -7 and f lies 3 above it, which
    // gives -4. For b-1 the sum is -14 + 6 = -8; the minus sign there belongs to the octave, after
    // the two flats.
    EXPECT_EQ(entries[4].notes[0].pitch.diatonic, -4); // f0
    EXPECT_EQ(entries[4].notes[0].pitch.alteration, 1);
    EXPECT_EQ(entries[4].notes[1].pitch.diatonic, -8); // b-1
    EXPECT_EQ(entries[4].notes[1].pitch.alteration, -2);
}

TEST(ScoreFile, ReadsKeysLyricsAndBeamBreaks) {
    const ScoreFileResult read = parseScore(
        R"({"measures": [{"meter": "6/8", "key": "E&"}, {"key": "f#"}],
            "staves": [{"layers": [[[{"notes": ["c1"], "duration": "1/8", "beamBreak": true, "lyric": "la"},
                                   {"notes": ["c1"], "duration": "1/8", "lyric": {"text": "lo", "kind": "chorus"}}]]]}]})",
        "t.json");
    ASSERT_TRUE(read.score) << read.error;
    const Score& score = *read.score;
    // The low byte is the signed number of sharps: E& has three flats, and -3 as a byte is 0xFD.
    // The lower-case f# is minor, which adds 0x100 to its 3 sharps.
    EXPECT_EQ(score.measures[0].keyCode, 0x0FD);
    EXPECT_EQ(score.measures[1].keyCode, 0x103);
    // The second measure gives only a key, so both numbers of the 6/8 carry over to it.
    EXPECT_EQ(score.measures[1].beats, 6);
    EXPECT_EQ(score.measures[1].beatUnit, 8);
    const std::vector<Entry>& entries = entriesOf(score);
    EXPECT_TRUE(entries[0].beamBreak);
    EXPECT_EQ(entries[0].lyric->text, "la");
    // A lyric written as a plain string is a verse; the other kinds need the object form with text
    // and kind.
    EXPECT_EQ(entries[0].lyric->kind, LyricKind::verse);
    EXPECT_EQ(entries[1].lyric->kind, LyricKind::chorus);
}

// One refused input with the complete error it must give. The name ends up in the test's own name,
// so it has to be unique and made of letters, digits or underscores.
struct MalformedCase {
    const char* name;
    std::string text;
    std::string error;
};

// GoogleTest finds this by its name and the argument's type when it prints a parameter, so the
// function must stay in the same namespace as the struct. A failure then shows the case's name and
// not its raw bytes.
void PrintTo(const MalformedCase& malformed, std::ostream* out) {
    *out << malformed.name;
}

// Passed to the instantiation below; without it the cases would be named by their index, and
// inserting one would rename those after it.
std::string nameOf(const ::testing::TestParamInfo<MalformedCase>& info) {
    return info.param.name;
}

class MalformedScore : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScore, IsRefusedWithThePlace) {
    const ScoreFileResult read = parseScore(GetParam().text, "t.json");
    EXPECT_FALSE(read.score);
    // The whole text has to match, so changing the wording, the place or the order of the checks
    // in the parser shows up here.
    EXPECT_EQ(read.error, GetParam().error);
}

// An entry of one note c1 with the given further fields.
std::string noteEntry(const std::string& fields) {
    // A comma is already written before the fields, so they must not be empty.
    return R"({"notes": ["c1"], )" + fields + "}";
}

INSTANTIATE_TEST_SUITE_P(
    ScoreFile, MalformedScore,
    ::testing::Values(
        MalformedCase{
            "BadJson", "{\"measures\": [}",
            "t.json: not valid JSON: line 1, column 15: syntax error while parsing value - unexpected "
            "'}'; expected '[', '{', or a literal"},
        MalformedCase{
            "EmptyFile", "",
            "t.json: not valid JSON: line 1, column 1: syntax error while parsing value - unexpected end "
            "of input; expected '[', '{', or a literal"},
        MalformedCase{"NumberTooLarge", R"({"measures": [{"meter": "4/4", "beats": 1e999}], "staves": []})",
                      "t.json: not valid JSON: number overflow parsing '1e999'"},
        MalformedCase{"NotAnObject", "[]", "t.json: at the top level: expected an object"},
        MalformedCase{"NoMeasures", R"({"staves": []})",
                      "t.json: at the top level: missing field \"measures\""},
        MalformedCase{"NoStaves", R"({"measures": []})",
                      "t.json: at the top level: missing field \"staves\""},
        MalformedCase{"UnknownTopField", R"({"measures": [], "staves": [], "title": "x"})",
                      "t.json: at /title: unknown field \"title\""},
        MalformedCase{"FirstMeasureWithoutMeter", R"({"measures": [{}], "staves": []})",
                      "t.json: at /measures/0: missing field \"meter\""},
        MalformedCase{
            "MeterOfThirds", R"({"measures": [{"meter": "3/3"}], "staves": []})",
            "t.json: at /measures/0/meter: bad meter \"3/3\", expected beats / a power of two up to 4096, "
            "such as \"6/8\""},
        MalformedCase{
            "UnknownKey", R"({"measures": [{"meter": "4/4"}, {"key": "H"}], "staves": []})",
            "t.json: at /measures/1/key: unknown key \"H\", expected a GUIDO key name such as \"C\", \"B&\" "
            "or \"f#\""},
        MalformedCase{
            "UnknownPitchLetter", withEntries(R"({"notes": ["h1"], "duration": "1/4"})"),
            "t.json: at /staves/0/layers/0/0/0/notes/0: unknown pitch \"h1\", expected a letter a-g, sharps "
            "\"#\" or flats \"&\" and an octave, such as \"c1\", \"f#0\" or \"b&-1\""},
        MalformedCase{
            "PitchWithoutOctave",
            withEntries(R"({"notes": ["c1"], "duration": "1/4"}, {"notes": ["c"], "duration": "1/4"})"),
            "t.json: at /staves/0/layers/0/0/1/notes/0: unknown pitch \"c\", expected a letter a-g, sharps "
            "\"#\" or flats \"&\" and an octave, such as \"c1\", \"f#0\" or \"b&-1\""},
        MalformedCase{
            "MixedAccidentals", withEntries(R"({"notes": ["c#&1"], "duration": "1/4"})"),
            "t.json: at /staves/0/layers/0/0/0/notes/0: unknown pitch \"c#&1\", expected a letter a-g, "
            "sharps \"#\" or flats \"&\" and an octave, such as \"c1\", \"f#0\" or \"b&-1\""},
        MalformedCase{
            "PitchOutOfRange", withEntries(R"({"notes": ["a6"], "duration": "1/4"})"),
            "t.json: at /staves/0/layers/0/0/0/notes/0: pitch \"a6\" lies outside the key numbers 0 to 127 "
            "(c-4 to g6)"},
        MalformedCase{"NegativeDuration", withEntries(noteEntry(R"("duration": "-1/4")")),
                      "t.json: at /staves/0/layers/0/0/0/duration: negative duration \"-1/4\""},
        MalformedCase{"ZeroDuration", withEntries(noteEntry(R"("duration": "0/4")")),
                      "t.json: at /staves/0/layers/0/0/0/duration: zero duration"},
        MalformedCase{
            "ZeroDenominator", withEntries(noteEntry(R"("duration": "1/0")")),
            "t.json: at /staves/0/layers/0/0/0/duration: bad duration \"1/0\", expected a fraction of a "
            "whole note such as \"3/8\""},
        MalformedCase{"NumberForDuration", withEntries(noteEntry(R"("duration": 0.25)")),
                      "t.json: at /staves/0/layers/0/0/0/duration: expected a string"},
        MalformedCase{
            "NotatedTriplet", withEntries(noteEntry(R"("duration": "1/6")")),
            "t.json: at /staves/0/layers/0/0/0/duration: a notated duration must be a whole number of "
            "1/4096 notes; use \"played\" for tuplets"},
        MalformedCase{
            "NotatedTooLong", withEntries(noteEntry(R"("duration": "8")")),
            "t.json: at /staves/0/layers/0/0/0/duration: a notated duration must be shorter than 8 whole "
            "notes"},
        MalformedCase{
            "PlayedShorterThanAUnit", withEntries(noteEntry(R"("duration": "1/4096", "played": "1/8192")")),
            "t.json: at /staves/0/layers/0/0/0/played: a played duration must be at least 1/4096 of a "
            "whole note"},
        MalformedCase{"NegativePlayed", withEntries(noteEntry(R"("duration": "1/4", "played": "-1/6")")),
                      "t.json: at /staves/0/layers/0/0/0/played: negative played duration \"-1/6\""},
        MalformedCase{"NegativePosition", withEntries(noteEntry(R"("duration": "1/4", "position": "-1/4")")),
                      "t.json: at /staves/0/layers/0/0/0/position: negative position \"-1/4\""},
        MalformedCase{
            "PositionTooFar", withEntries(noteEntry(R"("duration": "1/4", "position": "1025")")),
            "t.json: at /staves/0/layers/0/0/0/position: position \"1025\" is longer than 1024 whole notes"},
        MalformedCase{
            "EntryEndsTooFar", withEntries(noteEntry(R"("duration": "1/4", "position": "1024")")),
            "t.json: at /staves/0/layers/0/0/0: the entry ends more than 1024 whole notes into its measure"},
        MalformedCase{"NoDuration", withEntries(R"({"notes": ["c1"]})"),
                      "t.json: at /staves/0/layers/0/0/0: missing field \"duration\""},
        MalformedCase{"NoNotes", withEntries(R"({"duration": "1/4"})"),
                      "t.json: at /staves/0/layers/0/0/0: missing field \"notes\" (or \"rest\": true)"},
        MalformedCase{"RestWithNotes", withEntries(noteEntry(R"("duration": "1/4", "rest": true)")),
                      "t.json: at /staves/0/layers/0/0/0: a rest has no \"notes\""},
        MalformedCase{"EmptyNotes", withEntries(R"({"notes": [], "duration": "1/4"})"),
                      "t.json: at /staves/0/layers/0/0/0/notes: an entry needs at least one note"},
        MalformedCase{
            "ThirteenNotes",
            withEntries(R"({"notes": ["c1","d1","e1","f1","g1","a1","b1","c2","d2","e2","f2","g2","a2"],
                                     "duration": "1/4"})"),
            "t.json: at /staves/0/layers/0/0/0/notes: more than 12 notes"},
        MalformedCase{"NoteWithoutPitch",
                      withEntries(R"({"notes": [{"tieStart": true}], "duration": "1/4"})"),
                      "t.json: at /staves/0/layers/0/0/0/notes/0: missing field \"pitch\""},
        MalformedCase{"FlagNotBoolean", withEntries(noteEntry(R"("duration": "1/4", "grace": "yes")")),
                      "t.json: at /staves/0/layers/0/0/0/grace: expected true or false"},
        MalformedCase{"GraceWithPlayed",
                      withEntries(noteEntry(R"("duration": "1/4", "grace": true, "played": "1/4")")),
                      "t.json: at /staves/0/layers/0/0/0/played: a grace note takes no time"},
        MalformedCase{
            "UnknownLyricKind",
            withEntries(noteEntry(R"("duration": "1/4", "lyric": {"text": "la", "kind": "refrain"})")),
            "t.json: at /staves/0/layers/0/0/0/lyric/kind: unknown lyric kind \"refrain\", expected "
            "\"verse\", \"chorus\" or \"section\""},
        MalformedCase{"MisspelledField", withEntries(noteEntry(R"("durration": "1/4")")),
                      "t.json: at /staves/0/layers/0/0/0: missing field \"duration\""},
        MalformedCase{"UnknownEntryField", withEntries(noteEntry(R"("duration": "1/4", "beam": true)")),
                      "t.json: at /staves/0/layers/0/0/0/beam: unknown field \"beam\""},
        MalformedCase{"FiveLayers",
                      R"({"measures": [{"meter": "4/4"}], "staves": [{"layers": [[], [], [], [], []]}]})",
                      "t.json: at /staves/0/layers: more than 4 layers"},
        MalformedCase{"MoreMeasuresThanScore",
                      R"({"measures": [{"meter": "4/4"}], "staves": [{"layers": [[[], []]]}]})",
                      "t.json: at /staves/0/layers/0: more measures than the 1 of the score"},
        MalformedCase{"LayersNotArray",
                      R"({"measures": [{"meter": "4/4"}], "staves": [{"layers": {"0": []}}]})",
                      "t.json: at /staves/0/layers: expected an array"}),
    nameOf);

TEST(ScoreFile, UnreadableFileIsNamedWithTheReason) {
    // The reasons are the system's own words for a missing file and for a folder read as a file,
    // so they hold for Linux and similar platforms. A folder can often be opened and fails only
    // when it is read.
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/score.json", "No such file or directory"},
        {KELVANE_TEST_HOST_EXAMPLES_DIR, "Is a directory"},
    };
    for (const auto& [path, reason] : cases) {
        const ScoreFileResult read = readScore(path);
        EXPECT_FALSE(read.score);
        EXPECT_EQ(read.error, path + ": cannot read the score file: " + reason);
    }
}

// A score of measureCount empty measures in 4/4 and staffCount staves without layers.
std::string emptyScore(int measureCount, int staffCount) {
    // The first measure is written out because it must have a meter; the empty objects after it
    // take that meter over. The loops therefore start at 1, and a count below 1 would still give
    // one measure and one staff.
    std::string text = R"({"measures": [{"meter": "4/4"})";
    for (int measure = 1; measure < measureCount; ++measure) {
        text += ", {}";
    }
    text += R"(], "staves": [{"layers": []})";
    for (int staff = 1; staff < staffCount; ++staff) {
        text += R"(, {"layers": []})";
    }
    // Closes the list of staves and the top-level object.
    return text + "]}";
}

TEST(ScoreFile, StavesTimesMeasuresAreBounded) {
    // The host keeps four frames for every measure of every staff, even empty ones.
    const ScoreFileResult largest = parseScore(emptyScore(32767, 8), "t.json");
    ASSERT_TRUE(largest.score) << largest.error;
    // 8 * 32767 = 262136 is only 8 below the limit of 262144, so with this many measures one more
    // staff goes over it: 9 * 32767 = 294903.
    EXPECT_EQ(largest.score->staves.size() * largest.score->measures.size(), 262136u);
    const ScoreFileResult tooLarge = parseScore(emptyScore(32767, 9), "t.json");
    // Staves and measures are each fine alone; it is their product that is refused, and the error
    // is placed at the staves.
    EXPECT_FALSE(tooLarge.score);
    EXPECT_EQ(tooLarge.error,
              "t.json: at /staves: 9 staves of 32767 measures are more than the 262144 staff measures "
              "a score may have");
}

} // namespace
} // namespace kelvane::host
