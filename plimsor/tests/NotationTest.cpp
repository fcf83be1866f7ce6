#include "Notation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plim {
namespace {

// Grid units to a quarter note; a 4/4 measure is 96.
constexpr Units notationGrid = 24;

struct NoteSpan {
    Units on;
    Units end;
    int pitch = 60;
    bool grace = false; // leads into the next note of the list
};

// A part of one voice of single notes, spelled at middle C's letter; a grace note leads into the
// note after it.
PartNotes voiceOf(const std::vector<NoteSpan>& notes, bool drums = false) {
    PartNotes part;
    part.info.drums = drums;
    Voice voice;
    std::vector<std::size_t> graces;
    for (const NoteSpan& s : notes) {
        Note note;
        note.pitch = s.pitch;
        note.grace = s.grace;
        note.spelling = {0, 0, 1};
        const std::size_t index = part.notes.size();
        part.notes.push_back(note);
        if (s.grace) {
            graces.push_back(index);
            continue;
        }
        Chord chord;
        chord.on = s.on;
        chord.end = s.end;
        chord.notes = {index};
        chord.graces = graces;
        graces.clear();
        voice.chords.push_back(chord);
    }
    part.voices.push_back(voice);
    return part;
}

// The same as the lower staff of a performance's keyboard part.
PartNotes leftHandOf(const std::vector<NoteSpan>& notes) {
    PartNotes part = voiceOf(notes);
    part.info.leftHand = true;
    return part;
}

// The first voice as "c24~ _6 |": notes by letter, rests as "_", lengths in grid units, "~" for a
// piece tied to the next, "(g)" before an event for each grace note; the clef first.
std::string notated(const NotatedScore& score) {
    static const char* const clefs[] = {"treble", "bass", "percussion"};
    std::string text = clefs[static_cast<int>(score.staves.at(0).clef)];
    const std::vector<NotationEvent>& events = score.voices.at(0).events;
    for (std::size_t e = 0; e < events.size(); ++e) {
        if (e > 0 && events[e].measure != events[e - 1].measure)
            text += " |";
        text += " ";
        for (std::size_t g = 0; g < events[e].graces.size(); ++g)
            text += "(g)";
        text += (events[e].isRest() ? "_" : "c") + std::to_string(events[e].duration);
        if (events[e].tiedToNext)
            text += "~";
    }
    return text + " |";
}

struct NotationCase {
    const char* rule;
    PartNotes part;
    const char* expected;
};

// Measures from the meter map, rests in the silences, notes cut at bar lines and into symbols, the
// pieces of a note tied (never those of a rest), grace notes before the first piece only, a clef for
// the staff's range (bass when its middle note lies below B-flat 3; percussion for drums; for the left
// hand of a performance, bass unless the treble clef needs fewer ledger lines).
TEST(Notation, FollowsTheRulesOfMeasuresAndSymbols) {
    const NotationCase cases[] = {
        {"rests fill the silences and the last measure", voiceOf({{24, 48}}), "treble _24 c24 _48 |"},
        {"a note across a bar line is cut, the pieces tied", voiceOf({{72, 120}}),
         "treble _72 c24~ | c24 _72 |"},
        {"a length no symbol shows is cut into tied ones", voiceOf({{0, 30}}), "treble c24~ c6 _18 _48 |"},
        {"the pieces of a rest are not tied", voiceOf({{0, 24}, {54, 96}}), "treble c24 _24 _6 c18~ c24 |"},
        {"grace notes go before the first piece only", voiceOf({{0, 0, 62, true}, {72, 120}}),
         "treble _72 (g)c24~ | c24 _72 |"},
        {"a staff whose middle note is B-flat 3 is in the treble clef",
         voiceOf({{0, 24, 57}, {24, 48, 58}, {48, 96, 70}}), "treble c24 c24 c48 |"},
        {"one whose middle note lies below it is in the bass clef",
         voiceOf({{0, 24, 57}, {24, 48, 57}, {48, 96, 70}}), "bass c24 c24 c48 |"},
        {"drums are on a percussion staff", voiceOf({{0, 96, 36}}, true), "percussion c96 |"},
        {"a left hand around middle C that goes low is in the bass clef (3 ledger lines against 8)",
         leftHandOf({{0, 24, 60}, {24, 48, 62}, {48, 96, 40}}), "bass c24 c24 c48 |"},
        {"one that stays above middle C is in the treble clef (none against 12)",
         leftHandOf({{0, 24, 67}, {24, 48, 72}, {48, 96, 76}}), "treble c24 c24 c48 |"},
        {"as many ledger lines either way: the bass clef (C4 and A3, 1 against 3)",
         leftHandOf({{0, 48, 60}, {48, 96, 57}}), "bass c48 c48 |"},
    };
    for (const NotationCase& c : cases) {
        std::string error;
        const NotatedScore score =
            buildScore({c.part}, MeterMap(notationGrid, {}, 0), {KeyChange{}}, {}, notationGrid, error)
                .value();
        EXPECT_EQ(notated(score), c.expected) << c.rule;
    }
}

// A key change moves to the bar line nearest to it; the measures from there on have its key.
TEST(Notation, WritesAKeyChangeAtTheNearestBarLine) {
    const PartNotes part = voiceOf({{0, 96 * 4}});
    struct Case {
        Units change;
        std::vector<int> fifths;
    };
    for (const Case& c : {Case{100, {0, 2, 2, 2}}, Case{150, {0, 0, 2, 2}}, Case{20, {2, 2, 2, 2}}}) {
        std::string error;
        const NotatedScore score = buildScore({part}, MeterMap(notationGrid, {}, 0),
                                              {KeyChange{0, 0}, {c.change, 2}}, {}, notationGrid, error)
                                       .value();
        std::vector<int> fifths;
        for (const ScoreMeasure& measure : score.measures)
            fifths.push_back(measure.fifths);
        EXPECT_EQ(fifths, c.fifths) << "change at " << c.change;
    }
}

} // namespace
} // namespace plim
