#include "DurationQuantiser.h"
#include "KeyEstimator.h"
#include "MeterMap.h"
#include "NoteValues.h"
#include "PitchSpeller.h"
#include "Quantiser.h"
#include "TimeGrid.h"
#include "VoiceSeparator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plim {
namespace {

TEST(TimeGrid, AllowsPlainAndTripletDivisionsUpToTheFinestValue) {
    Settings settings;
    EXPECT_EQ(TimeGrid(settings).divisions(), (std::vector<int>{1, 2, 3, 4, 6, 8, 12}));
    EXPECT_EQ(TimeGrid(settings).unitsPerQuarter(), 48);
    settings.triplets = false;
    settings.finestDivision = 4;
    EXPECT_EQ(TimeGrid(settings).divisions(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(TimeGrid(settings).unitsPerQuarter(), 16); // 1/64 of a whole note always whole units
    settings.finestDivision = 1;
    EXPECT_EQ(TimeGrid(settings).divisions(), (std::vector<int>{1}));
    EXPECT_EQ(TimeGrid(settings).unitsPerQuarter(), 16);
}

// A time signature may have a denominator up to 64; its measures must be whole grid units on every grid.
TEST(TimeGrid, HoldsWholeMeasuresOfEveryMeterAFileCanGive) {
    for (int finest : {1, 2, 4, 8, 16})
        for (bool triplets : {false, true}) {
            Settings settings;
            settings.finestDivision = finest;
            settings.triplets = triplets;
            const MeterMap map(TimeGrid(settings).unitsPerQuarter(), {}, 0);
            for (int denominator = 1; denominator <= 64; denominator *= 2)
                EXPECT_EQ(map.measureLength({3, denominator}) * denominator,
                          3 * 4 * TimeGrid(settings).unitsPerQuarter())
                    << "3/" << denominator << " with the finest grid 1/" << 4 * finest
                    << (triplets ? " and triplets" : "");
        }
}

TEST(NoteValues, SplitsLengthsIntoSymbolsThatShowThem) {
    const NoteValues values(24); // 24 units to a quarter note
    struct Case {
        Units offset;
        Units length;
        std::vector<Units> pieces;
    };
    for (const Case& c : std::vector<Case>{
             {0, 96, {96}},      // whole note
             {0, 72, {72}},      // dotted half
             {24, 48, {48}},     // half note on beat 2: a syncope stays whole
             {12, 24, {24}},     // quarter note off the beat
             {0, 30, {24, 6}},   // quarter tied to a sixteenth
             {0, 120, {96, 24}}, // five quarters: whole and quarter
             {0, 8, {8}},        // eighth triplet
             {6, 18, {18}},      // dotted eighth after a sixteenth
             {3, 5, {3, 2}},     // a thirty-second, then what is left
             {1, 1, {1}},        // shorter than any symbol
         }) {
        EXPECT_EQ(values.split(c.offset, c.length), c.pieces) << c.offset << "+" << c.length;
    }
}

TEST(MeterMap, LaysOutMeasuresWithUpbeatAndMeterChanges) {
    const MeterMap map(24, {{0, {4, 4}}, {96 * 2 + 36, {3, 4}}}, 36);
    const auto measures = map.measuresUntil(500);
    // upbeat of 36, 96, 96, then 3/4 from 228 on.
    std::vector<std::pair<Units, Units>> got;
    for (const Measure& m : measures)
        got.emplace_back(m.start, m.length);
    EXPECT_EQ(got, (std::vector<std::pair<Units, Units>>{
                       {0, 36}, {36, 96}, {132, 96}, {228, 72}, {300, 72}, {372, 72}, {444, 72}}));
    EXPECT_TRUE(measures[0].meterChanges);
    EXPECT_FALSE(measures[1].meterChanges);
    EXPECT_TRUE(measures[3].meterChanges);
    EXPECT_EQ(measures[3].meter, (Meter{3, 4}));
}

TEST(MeterMap, CutsAMeasureShortWhereANewMeterBegins) {
    const MeterMap map(24, {{0, {4, 4}}, {48, {2, 4}}}, 0);
    const auto measures = map.measuresUntil(100);
    ASSERT_GE(measures.size(), 2u);
    EXPECT_EQ(measures[0].length, 48);
    EXPECT_EQ(measures[1].start, 48);
    EXPECT_EQ(measures[1].length, 48);
}

TEST(PitchSpeller, SpellsLineOfFifthsPositions) {
    struct Case {
        int pitch;
        int position;
        Spelling spelling;
    };
    for (const Case& c : std::vector<Case>{{60, 0, {0, 0, 1}},
                                           {66, 6, {3, 1, 1}},    // F#4
                                           {70, -2, {6, -1, 1}},  // Bb4
                                           {59, -7, {0, -1, 1}},  // Cb5? no: B3 spelled Cb4
                                           {60, 12, {6, 1, 0}},   // B#3
                                           {62, -10, {2, -2, 1}}, // Ebb4
                                           {21, 3, {5, 0, -3}}}) {
        const Spelling s = spellingAt(c.pitch, c.position);
        EXPECT_EQ(s.step, c.spelling.step) << c.pitch << "@" << c.position;
        EXPECT_EQ(s.alter, c.spelling.alter) << c.pitch << "@" << c.position;
        EXPECT_EQ(s.octave, c.spelling.octave) << c.pitch << "@" << c.position;
    }
}

// A part with one voice of single notes at the given pitches, a quarter note apart.
PartNotes line(const std::vector<int>& pitches) {
    PartNotes part;
    Voice voice;
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        Note note;
        note.pitch = pitches[i];
        note.lengthQuarters = 1;
        part.notes.push_back(note);
        Chord chord;
        chord.on = static_cast<Units>(24 * i);
        chord.end = chord.on + 24;
        chord.notes = {i};
        voice.chords.push_back(chord);
    }
    part.voices.push_back(voice);
    return part;
}

std::string spelled(const PartNotes& part) {
    static const char letters[] = "CDEFGAB";
    std::string text;
    for (const Note& note : part.notes) {
        text += letters[note.spelling.step];
        text += note.spelling.alter > 0 ? std::string(static_cast<std::size_t>(note.spelling.alter), '#')
                                        : std::string(static_cast<std::size_t>(-note.spelling.alter), 'b');
        text += " ";
    }
    return text;
}

TEST(PitchSpeller, FollowsTheKeyAndLetsChromaticStepsLeanTheirWay) {
    struct Case {
        int fifths;
        std::vector<int> pitches;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {-3, {63, 65, 67, 68, 70, 72, 74, 75}, "Eb F G Ab Bb C D Eb "}, // E-flat major scale
             {2, {62, 64, 66, 67, 69, 71, 73, 74}, "D E F# G A B C# D "},    // D major scale
             {0, {60, 61, 62}, "C C# D "},                                   // rising semitones: sharp
             {0, {65, 61, 60}, "F Db C "},                                   // falling semitone: flat
             {0, {65, 64, 65}, "F E F "},         // a lower neighbour keeps its letter
             {-4, {68, 72, 64, 65}, "Ab C E F "}, // E natural, not F-flat, in A-flat
             {0, {60, 70, 69}, "C Bb A "},        // the flat seventh of C
         }) {
        PartNotes part = line(c.pitches);
        std::vector<PartNotes> parts{part};
        spellPitches(parts, {{0, c.fifths}}, 24);
        EXPECT_EQ(spelled(parts.front()), c.expected);
    }
}

TEST(PitchSpeller, SpellsAChordInThirds) {
    // G, B-flat and D together in D major: B-flat (a minor third over G), not A-sharp.
    PartNotes part = line({55});
    for (int pitch : {58, 62}) {
        Note note;
        note.pitch = pitch;
        note.lengthQuarters = 1;
        part.notes.push_back(note);
        part.voices.front().chords.front().notes.push_back(part.notes.size() - 1);
    }
    std::vector<PartNotes> parts{part};
    spellPitches(parts, {{0, 2}}, 24);
    EXPECT_EQ(spelled(parts.front()), "G Bb D ");
}

PartNotes played(const std::vector<std::pair<double, double>>& onsetsAndLengths, int pitch = 60) {
    PartNotes part;
    for (const auto& [on, length] : onsetsAndLengths) {
        Note note;
        note.pitch = pitch++;
        note.onQuarters = on;
        note.leadInQuarters = on;
        note.lengthQuarters = length;
        part.notes.push_back(note);
    }
    return part;
}

// The grid onsets of the part's notes, in 24ths of a quarter note.
std::vector<Units> onsets(const PartNotes& part, const TimeGrid& grid) {
    std::vector<Units> result;
    for (const Note& note : part.notes)
        result.push_back(note.on * 24 / grid.unitsPerQuarter());
    return result;
}

// The quantiser for the timing spread of the part's own onsets, as in a file of 480 ticks to the quarter.
Quantiser quantiserFor(const PartNotes& part, const TimeGrid& grid) {
    return Quantiser(grid, Quantiser::findSpread({part}, 480));
}

// Sixteenths, a triplet, eighths, all a little early or late.
PartNotes unevenPlaying() {
    return played({{0.02, 0.2},
                   {0.27, 0.2},
                   {0.48, 0.2},
                   {0.77, 0.2},
                   {1.01, 0.3},
                   {1.34, 0.3},
                   {1.66, 0.3},
                   {1.97, 0.4},
                   {2.53, 0.4},
                   {2.96, 0.9}});
}

// Eighths and a turn in sixteenth triplets, all exactly one tick (of 480 to the quarter) late, as a
// notation program that delays every note by a tick exports them.
PartNotes exactTurn() {
    std::vector<std::pair<double, double>> notes;
    for (double on : {0.0, 0.5, 1.0, 1.0 + 1.0 / 6, 1.0 + 2.0 / 6, 1.5, 2.0})
        notes.emplace_back(on + 1.0 / 480, 1.0 / 6);
    return played(notes);
}

TEST(Quantiser, FindsEachBeatsDivisionInUnevenPlaying) {
    const Settings settings;
    const TimeGrid grid(settings);
    PartNotes part = unevenPlaying();
    quantiserFor(part, grid).quantiseOnsets(part);
    // 24 units to a quarter note.
    EXPECT_EQ(onsets(part, grid), (std::vector<Units>{0, 6, 12, 18, 24, 32, 40, 48, 60, 72}));
}

TEST(Quantiser, TellsExactOnsetsFromPlayedOnes) {
    const double exact = Quantiser::findSpread({exactTurn()}, 480);
    const double uneven = Quantiser::findSpread({unevenPlaying()}, 480);
    EXPECT_LT(exact, uneven);
    // With 96 ticks to the quarter note, played onsets land on few offsets as well: no telling.
    EXPECT_EQ(Quantiser::findSpread({exactTurn()}, 96), uneven);
}

TEST(Quantiser, WritesExactOnsetsOnTripletPointsAsTriplets) {
    const Settings settings;
    const TimeGrid grid(settings);
    PartNotes part = exactTurn();
    quantiserFor(part, grid).quantiseOnsets(part);
    // The turn was written in thirty-seconds (24, 27, 33) when read with a player's spread.
    EXPECT_EQ(onsets(part, grid), (std::vector<Units>{0, 12, 24, 28, 32, 36, 48}));
}

TEST(Quantiser, WithoutTripletsKeepsToThePlainGrid) {
    Settings settings;
    settings.triplets = false;
    settings.finestDivision = 4;
    const TimeGrid grid(settings);
    PartNotes part = played({{0.0, 0.3}, {0.34, 0.3}, {0.66, 0.3}});
    quantiserFor(part, grid).quantiseOnsets(part);
    EXPECT_EQ(onsets(part, grid), (std::vector<Units>{0, 6, 18})); // sixteenths
}

TEST(Quantiser, WritesAnUnevenTripletAsATripletInAPartThatPlaysThemOften) {
    const Settings settings;
    const TimeGrid grid(settings);
    // Four beats of eighth triplets and four of sixteenths, played a little unevenly, then a triplet
    // played as unevenly as it comes (nearer sixteenths than a triplet would be, were triplets rare).
    std::vector<std::pair<double, double>> notes;
    std::vector<Units> expected;
    for (int beat = 0; beat < 8; beat += 2) {
        for (double on : {0.01, 0.345, 0.66})
            notes.emplace_back(beat + on, 0.3);
        for (double on : {0.03, 0.27, 0.52, 0.77})
            notes.emplace_back(beat + 1 + on, 0.2);
        expected.insert(expected.end(), {24 * beat, 24 * beat + 8, 24 * beat + 16, 24 * beat + 24,
                                         24 * beat + 30, 24 * beat + 36, 24 * beat + 42});
    }
    for (double on : {0.0, 0.30, 0.70})
        notes.emplace_back(8 + on, 0.3);
    expected.insert(expected.end(), {192, 200, 208});
    PartNotes part = played(notes, 40);
    quantiserFor(part, grid).quantiseOnsets(part);
    EXPECT_EQ(onsets(part, grid), expected);
}

TEST(Quantiser, KeepsNotesPlayedApartApartInAPartWithoutChords) {
    const Settings settings;
    const TimeGrid grid(settings);
    // A run of thirty-seconds played unevenly: two of them come closer than a chord's spread.
    PartNotes part =
        played({{0.0, 0.1}, {0.16, 0.1}, {0.21, 0.1}, {0.375, 0.1}, {0.5, 0.4}, {1.0, 0.9}, {2.0, 0.9}});
    quantiserFor(part, grid).quantiseOnsets(part);
    EXPECT_EQ(onsets(part, grid), (std::vector<Units>{0, 3, 6, 9, 12, 24, 48}));
}

TEST(Quantiser, FindsMusicPlayedLateThroughout) {
    // Eighths and sixteenths, all 0.1 quarter note late.
    std::vector<std::pair<double, double>> late;
    for (double on : {0.0, 0.5, 1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 3.5, 4.0, 4.25, 4.5})
        late.emplace_back(on + 0.1, 0.2);
    std::vector<PartNotes> parts{played(late)};
    EXPECT_NEAR(Quantiser::findOffset(parts), 0.1, 0.011);
    Quantiser::shift(parts, Quantiser::findOffset(parts));
    EXPECT_NEAR(parts[0].notes[1].onQuarters, 0.5, 0.011);
}

TEST(Quantiser, LeavesMusicOnTheBeatAlone) {
    std::vector<PartNotes> exact{played({{0, 1}, {1, 0.5}, {1.5, 0.5}, {2, 1}, {3.25, 0.25}, {3.5, 0.5}})};
    EXPECT_EQ(Quantiser::findOffset(exact), 0.0);
    // Uneven playing, early and late by turns, is no offset either.
    std::vector<PartNotes> uneven{
        played({{0.03, 1}, {0.97, 0.5}, {1.52, 0.5}, {1.98, 1}, {3.02, 0.5}, {3.47, 0.5}})};
    EXPECT_EQ(Quantiser::findOffset(uneven), 0.0);
}

// Gives every note its played onset on a grid of 24 units to the quarter note.
void placeAsPlayed(PartNotes& part) {
    for (Note& note : part.notes)
        note.on = static_cast<Units>(note.onQuarters * 24);
}

TEST(VoiceSeparator, KeepsALineInOneVoiceAndAHeldNoteInAnother) {
    PartNotes part = played({{0, 4}, {0, 0.9}, {1, 0.9}, {2, 0.9}, {3, 0.9}, {4, 0.9}});
    part.notes[0].pitch = 48;
    placeAsPlayed(part);
    separateVoices(part, 4);
    ASSERT_EQ(part.voices.size(), 2u);
    EXPECT_EQ(part.voices[0].chords.size(), 5u); // the higher line first
    EXPECT_EQ(part.voices[1].chords.size(), 1u);
    EXPECT_EQ(part.notes[part.voices[1].chords[0].notes[0]].pitch, 48);
}

TEST(VoiceSeparator, MakesChordsOfNotesThatStartAndEndTogether) {
    PartNotes part = played({{0, 1}, {0, 1}, {0, 1}, {1, 1}});
    placeAsPlayed(part);
    separateVoices(part, 4);
    ASSERT_EQ(part.voices.size(), 1u);
    ASSERT_EQ(part.voices[0].chords.size(), 2u);
    EXPECT_EQ(part.voices[0].chords[0].notes.size(), 3u);
}

TEST(VoiceSeparator, NeverMakesMoreVoicesThanAllowed) {
    PartNotes part = played({{0, 4}, {0.5, 4}, {1, 4}, {1.5, 4}});
    placeAsPlayed(part);
    separateVoices(part, 2);
    EXPECT_EQ(part.voices.size(), 2u);
}

// The chords of a part of one voice whose notes start where they were played, with their written ends.
std::vector<Chord> writtenChords(const std::vector<std::pair<double, double>>& onsetsAndLengths,
                                 const TimeGrid& grid) {
    PartNotes part = played(onsetsAndLengths);
    for (Note& note : part.notes)
        note.on = std::llround(note.onQuarters * static_cast<double>(grid.unitsPerQuarter()));
    separateVoices(part, 1);
    std::vector<PartNotes> parts{part};
    chooseDurations(parts, grid, Articulation{});
    return parts[0].voices.at(0).chords;
}

// Sixteenths played much shorter than written (staccato) are written as sixteenths, up to the next onset,
// not as the nearest triplet value, which their beat's rhythm does not use.
TEST(DurationQuantiser, WritesDetachedSixteenthsAsSixteenths) {
    const TimeGrid grid{Settings{}};
    std::vector<std::pair<double, double>> detached;
    for (int k = 0; k < 16; ++k)
        detached.emplace_back(k * 0.25, 0.06);
    detached.emplace_back(4.0, 1.0);
    const std::vector<Chord> chords = writtenChords(detached, grid);
    for (std::size_t k = 0; k + 1 < chords.size(); ++k)
        EXPECT_EQ(chords[k].end, chords[k + 1].on) << "note " << k;
}

TEST(KeyEstimator, FindsTheKeyOfATonalLine) {
    struct Case {
        std::vector<int> pitches;
        int fifths;
    };
    for (const Case& c : std::vector<Case>{
             {{62, 64, 66, 67, 69, 71, 73, 74, 69, 66, 62}, 2},  // D major
             {{63, 65, 67, 68, 70, 72, 74, 75, 70, 67, 63}, -3}, // E-flat major
             {{57, 59, 60, 62, 64, 65, 68, 69, 64, 60, 57}, 0},  // A minor: no signature
         }) {
        PartNotes part;
        for (int pitch : c.pitches) {
            Note note;
            note.pitch = pitch;
            note.lengthQuarters = 1;
            part.notes.push_back(note);
        }
        EXPECT_EQ(estimateKey({part}).front().fifths, c.fifths);
    }
}

} // namespace
} // namespace plim
