#include "KeySignatures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace plim {
namespace {

constexpr Units perQuarter = 24;
const MeterMap commonTime(perQuarter, {{0, {4, 4}}}, 0);

// A staff of quarter notes written like "F#4 G4 Bb3 C5"; a note written "F#4~" is held for two beats.
PartNotes staff(const std::string& written) {
    static const std::string letters = "CDEFGAB";
    static const int naturals[7] = {0, 2, 4, 5, 7, 9, 11};
    PartNotes part;
    Voice voice;
    std::istringstream in(written);
    Units on = 0;
    for (std::string word; in >> word;) {
        Spelling spelling;
        spelling.step = static_cast<int>(letters.find(word[0]));
        std::size_t i = 1;
        for (; word[i] == '#' || word[i] == 'b'; ++i)
            spelling.alter += word[i] == '#' ? 1 : -1;
        spelling.octave = word[i] - '0' - 3;
        const Units length = word.back() == '~' ? 2 * perQuarter : perQuarter;
        Note note;
        note.pitch = 12 * (spelling.octave + 4) + naturals[spelling.step] + spelling.alter;
        note.on = on;
        note.lengthQuarters = static_cast<double>(length) / perQuarter;
        note.spelling = spelling;
        part.notes.push_back(note);
        Chord chord;
        chord.on = on;
        chord.end = on + length;
        chord.notes = {part.notes.size() - 1};
        voice.chords.push_back(chord);
        on += length;
    }
    part.voices.push_back(voice);
    return part;
}

std::string repeated(const std::string& measure, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += measure + " ";
    return text;
}

int fifthsChosen(const std::vector<PartNotes>& parts) {
    const KeyMap keys = chooseSignatures(parts, commonTime);
    EXPECT_EQ(keys.size(), 1u);
    return keys.front().fifths;
}

// Accidentals are counted as a copyist writes them: one holds for its staff position (letter and octave)
// to the bar line, a natural that cancels it counts, a note held over the bar line needs none, and every
// staff counts its own.
TEST(KeySignatures, CountsAccidentalsAsTheyAreWritten) {
    struct Case {
        const char* what;
        std::vector<std::string> staves;
        std::vector<std::pair<double, double>> perMeasure; // without a signature, with one sharp
    };
    for (const Case& c : std::vector<Case>{
             {"an accidental holds to the bar line", {"F#4 F#4 F#4 F#4 F#4 G4 A4 F#4"}, {{1, 0}, {1, 0}}},
             {"each octave is a position of its own", {"F#4 F#5 F#4 F#5"}, {{2, 0}}},
             {"a natural that cancels counts", {"F4 F#4 F4 G4"}, {{2, 3}}},
             {"a tied continuation needs none", {"C4 D4 E4 F#4~ G4 A4 B4"}, {{1, 0}, {0, 0}}},
             {"each staff counts its own", {"F#4 F#4 F4 G4", "F#4 A4 F4 G4"}, {{4, 2}}},
         }) {
        std::vector<PartNotes> parts;
        for (const std::string& notes : c.staves)
            parts.push_back(staff(notes));
        const std::vector<Measure> measures = commonTime.measuresUntil(4 * perQuarter * c.perMeasure.size());
        const std::vector<SignatureCounts> counts = accidentalsPerMeasure(parts, measures);
        ASSERT_EQ(counts.size(), c.perMeasure.size()) << c.what;
        for (std::size_t m = 0; m < counts.size(); ++m) {
            EXPECT_EQ(counts[m][static_cast<std::size_t>(0 - fewestFifths)], c.perMeasure[m].first)
                << c.what << ", measure " << m;
            EXPECT_EQ(counts[m][static_cast<std::size_t>(1 - fewestFifths)], c.perMeasure[m].second)
                << c.what << ", measure " << m;
        }
    }
    // Under two flats: B-flat and E-flat need none, B natural one, A-flat one.
    const std::vector<SignatureCounts> flats =
        accidentalsPerMeasure({staff("Bb3 Eb4 B3 Ab4")}, commonTime.measuresUntil(4 * perQuarter));
    EXPECT_EQ(flats[0][static_cast<std::size_t>(-2 - fewestFifths)], 2);
}

// The signature with fewest accidentals; where two need as few, the one whose keys fit the notes.
TEST(KeySignatures, ChoosesFewestAccidentalsWeighedAgainstTheKey) {
    EXPECT_EQ(fifthsChosen({staff(repeated("D4 F#4 A4 D5 C#5 A4 E4 D4", 4))}), 2);
    EXPECT_EQ(fifthsChosen({staff(repeated("Bb3 D4 F4 Bb4 A4 F4 Eb4 D4", 4))}), -2);
    // Neither line has an F: no accidentals without a signature or with one sharp.
    EXPECT_EQ(fifthsChosen({staff(repeated("C4 E4 G4 C5 B4 G4 D4 C4", 4))}), 0);
    EXPECT_EQ(fifthsChosen({staff(repeated("G4 B4 D5 G5 D5 B4 G4 D4", 4))}), 1);
    // Without notes every signature costs nothing: the one without accidentals.
    EXPECT_EQ(chooseSignatures({}, commonTime), (KeyMap{KeyChange{0, 0}}));
}

// Six sharps and six flats hold the same pitch classes, so their keys fit any notes alike; where the notes
// need as many accidentals under either, the sharps are written.
TEST(KeySignatures, WritesSharpsWhereSixSharpsAndSixFlatsTie) {
    // The scale of F-sharp major, four notes spelled in sharps (one accidental each under six flats) and
    // four in flats (one each under six sharps); every other signature needs more.
    EXPECT_EQ(fifthsChosen({staff(repeated("F#4 G#4 A#4 E#4 Cb5 Db5 Eb5 Gb5", 4))}), 6);
    // One note more in sharps, or one more in flats: no tie.
    EXPECT_EQ(fifthsChosen({staff(repeated("F#4 G#4 A#4 E#4 Cb5 Db5 Eb5 F#5", 4))}), 6);
    EXPECT_EQ(fifthsChosen({staff(repeated("Gb4 G#4 A#4 E#4 Cb5 Db5 Eb5 Gb5", 4))}), -6);
}

// A section that settles in a new key gets its signature at its first bar line; a passage in another
// key that comes back keeps the signature.
TEST(KeySignatures, ChangesTheSignatureOnlyForASectionInANewKey) {
    // 16 measures each: in C, 4 naturals every 2 measures with three flats; in E-flat, 5 flats without.
    // After 48 measures in C, a section of 64 measures in E-flat gets its signature.
    const std::string inC = repeated("C4 E4 A4 C5 B4 G4 E4 D4", 8);
    const std::string inEFlat = repeated("Eb4 G4 Bb4 Eb5 Ab4 F4 Bb4 D4", 8);
    const KeyMap section =
        chooseSignatures({staff(inC + inC + inC + inEFlat + inEFlat + inEFlat + inEFlat)}, commonTime);
    ASSERT_EQ(section.size(), 2u);
    EXPECT_EQ(section[0].position, 0);
    EXPECT_EQ(section[0].fifths, 0);
    EXPECT_EQ(section[1].position, 48 * 4 * perQuarter);
    EXPECT_EQ(section[1].fifths, -3);

    // 8 measures in E-flat between sections in C.
    const std::string passage = repeated("Eb4 G4 Bb4 Eb5 Ab4 F4 Bb4 D4", 4);
    const KeyMap returning = chooseSignatures({staff(inC + passage + inC)}, commonTime);
    ASSERT_EQ(returning.size(), 1u);
    EXPECT_EQ(returning.front().fifths, 0);
}

// A piece keeps the signature of its own key through passages in other keys, however far those are: the
// passages are written with accidentals, not the piece in a signature between its keys that fits none.
TEST(KeySignatures, KeepsTheKeyOfThePieceThroughPassagesInOtherKeys) {
    const std::string inA = "A4 C#5 E5 A5 G#5 F#5 B4 C#5";
    const std::string inF = "F4 A4 C5 F5 E5 C5 G4 Bb4";
    const std::string inFMinor = "F4 Ab4 C5 F5 E4 G4 C5 Db5";
    const std::string inEFlat = "Eb4 G4 Bb4 Eb5 D5 Bb4 F4 Ab4";
    const std::string inEFlatMinor = "Eb4 Gb4 Bb4 Eb5 D5 Bb4 Cb5 Ab4";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> sections; // two measures of notes, and how many times
        int fifths;
    };
    for (const Case& c : std::vector<Case>{
             {"E-flat major with passages in E-flat minor that come back",
              {{inEFlat, 6}, {inEFlatMinor, 6}, {inEFlat, 6}, {inEFlatMinor, 8}},
              -3},
             {"A major around a passage in F major", {{inA, 4}, {inF, 6}, {inA, 4}}, 3},
             {"A major around a passage in F minor", {{inA, 6}, {inFMinor, 12}, {inA, 6}}, 3},
             {"E-flat minor with a passage in E-flat major",
              {{inEFlatMinor, 8}, {inEFlat, 4}, {inEFlatMinor, 8}},
              -6},
         }) {
        std::string notes;
        for (const auto& [measures, times] : c.sections)
            notes += repeated(measures, times);
        EXPECT_EQ(chooseSignatures({staff(notes)}, commonTime), (KeyMap{KeyChange{0, c.fifths}})) << c.what;
    }
}

} // namespace
} // namespace plim
