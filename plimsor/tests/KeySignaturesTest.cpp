#include "KeySignatures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace plim {
namespace signature_tests {
namespace {

constexpr Units perQuarter = 24;
const MeterMap commonTime(perQuarter, {{0, {4, 4}}}, 0);

// Every signature fits the piece alike: only the accidentals choose.
SignatureFits even() {
    SignatureFits fits;
    fits.fill(0.5);
    return fits;
}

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

int fifthsChosen(const std::vector<PartNotes>& parts, const SignatureFits& fits = even()) {
    const KeyMap keys = chooseSignatures(parts, commonTime, fits);
    EXPECT_EQ(keys.size(), 1u);
    return keys.front().fifths;
}

// Accidentals are counted as a copyist writes them: one holds for its staff position (letter and octave)
// to the bar line, a natural that cancels it counts, a note held over the bar line needs none, and every
// staff counts its own.
TEST(KeySignatures, CountsAccidentalsAsTheyAreWritten) {
    struct Case {
        const char* what;
        std::string notes;
        int fifths;
    };
    const std::string sharpMeasure = "F#4 F#4 F#4 F#4"; // one sharp without a signature, none with one
    const std::string plainMeasure = "F4 G4 F4 G4";     // one natural with the sharp signature
    for (const Case& c : std::vector<Case>{
             // 2 sharps against 3 naturals: no signature, though each F-sharp alone would ask for one.
             {"an accidental holds to the bar line", repeated(sharpMeasure, 2) + repeated(plainMeasure, 3),
              0},
             // F#4 and F#5 are two positions: 2 sharps a measure against the 1 natural of F4.
             {"each octave is a position of its own",
              repeated("F#4 F#5 F#4 F#5", 2) + repeated(plainMeasure, 3), 1},
             // F F# F: sharp and natural cost two without a signature, natural sharp natural three with it.
             {"a natural that cancels counts", repeated("F4 F#4 F4 G4", 4) + repeated("F#4 G4 A4 B4", 3), 0},
             // The F-sharp held over every other bar line needs no accidental in its next measure: 3 sharps
             // against 4 naturals (6 sharps if the continuations counted).
             {"a tied continuation needs none",
              repeated("C4 D4 E4 F#4~ G4 A4 B4", 3) + repeated(plainMeasure, 4), 0},
         })
        EXPECT_EQ(fifthsChosen({staff(c.notes)}), c.fifths) << c.what;

    // Two staves: the upper one's F-sharp does not hold for the lower one's.
    std::vector<PartNotes> staves{staff(repeated(sharpMeasure, 2)), staff(repeated("F#4 G4 A4 B4", 2))};
    staves.push_back(staff(repeated(plainMeasure, 3)));
    EXPECT_EQ(fifthsChosen(staves), 1);
}

// Where the notes need as few accidentals under two signatures, the one whose keys fit the piece wins.
TEST(KeySignatures, WeighsTheAccidentalsAgainstTheKeyEstimate) {
    const std::vector<PartNotes> noF{staff(repeated("C4 D4 E4 G4 A4 B4 C5 G4", 4))};
    for (int fitting : {0, 1}) {
        SignatureFits fits = even();
        fits[static_cast<std::size_t>(fitting - fewestFifths)] = 0.6;
        EXPECT_EQ(fifthsChosen(noF, fits), fitting);
    }
    // Many accidentals outweigh a better fit: 48 here against a fit worse by 0.1 for 64 notes.
    SignatureFits fits = even();
    fits[static_cast<std::size_t>(0 - fewestFifths)] = 0.6;
    EXPECT_EQ(fifthsChosen({staff(repeated("F#4 G4 A4 B4 C#5 D5 E5 F#5", 8))}, fits), 2);
}

// A section that settles in a new key gets its signature at its first bar line; a passage in another
// key that comes back keeps the signature.
TEST(KeySignatures, ChangesTheSignatureOnlyForASectionInANewKey) {
    const std::string inC = repeated("C4 E4 G4 F4 E4 D4 B3 C4", 8);         // 16 measures
    const std::string inEFlat = repeated("Eb4 G4 Bb4 Ab4 G4 F4 D4 Eb4", 8); // 3 flats a measure in C
    const KeyMap section = chooseSignatures({staff(inC + inEFlat + inEFlat)}, commonTime, even());
    ASSERT_EQ(section.size(), 2u);
    EXPECT_EQ(section[0].position, 0);
    EXPECT_EQ(section[0].fifths, 0);
    EXPECT_EQ(section[1].position, 16 * 4 * perQuarter);
    EXPECT_EQ(section[1].fifths, -3);

    // 4 measures: 12 flats saved, less than writing a signature and cancelling it costs.
    const std::string passage = repeated("Eb4 G4 Bb4 Ab4 G4 F4 D4 Eb4", 2);
    const KeyMap returning = chooseSignatures({staff(inC + passage + inC)}, commonTime, even());
    ASSERT_EQ(returning.size(), 1u);
    EXPECT_EQ(returning.front().fifths, 0);
}

} // namespace
} // namespace signature_tests
} // namespace plim
