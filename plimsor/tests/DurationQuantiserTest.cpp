#include "DurationQuantiser.h"

#include "PlayedNotes.h"
#include "VoiceSeparator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace plim {
namespace {

using test::played;
using test::playedNote;

// The chords of a part of one voice whose notes start where they were played, with their written ends.
std::vector<Chord> writtenChords(const std::vector<std::pair<double, double>>& onsetsAndLengths,
                                 const TimeGrid& grid, bool performance = false) {
    PartNotes part = played(onsetsAndLengths);
    for (Note& note : part.notes)
        note.on = std::llround(note.onQuarters * static_cast<double>(grid.unitsPerQuarter()));
    separateVoices(part, 1);
    std::vector<PartNotes> parts{part};
    chooseDurations(parts, grid, Articulation{}, performance);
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

// Quarter notes played detached, a third of their length, are written as the short notes they sound
// and rests in a file of notated music (where a note is played as written), and held to the next note
// in a performance.
TEST(DurationQuantiser, HoldsDetachedNotesOfAPerformanceToTheNextNote) {
    const TimeGrid grid{Settings{}};
    const Units quarter = grid.unitsPerQuarter();
    std::vector<std::pair<double, double>> detached;
    for (int k = 0; k < 8; ++k)
        detached.emplace_back(k, 0.35);
    for (const bool played : {false, true}) {
        const std::vector<Chord> chords = writtenChords(detached, grid, played);
        for (std::size_t k = 0; k + 1 < chords.size(); ++k)
            if (played)
                EXPECT_EQ(chords[k].end - chords[k].on, quarter) << "played note " << k;
            else
                EXPECT_LT(chords[k].end - chords[k].on, quarter / 2) << "notated note " << k;
    }
}

// A part of one voice of single notes: each at its grid onset, sounding its length in quarter notes.
PartNotes voiceOf(const std::vector<std::pair<Units, double>>& onsetsAndLengths, bool drums = false) {
    PartNotes part;
    part.info.drums = drums;
    Voice voice;
    for (const auto& [on, length] : onsetsAndLengths) {
        Note note = playedNote(0, length, 60);
        note.on = on;
        Chord chord;
        chord.on = on;
        chord.notes = {part.notes.size()};
        part.notes.push_back(note);
        voice.chords.push_back(chord);
    }
    part.voices.push_back(voice);
    return part;
}

std::vector<Units> endsOf(const PartNotes& part) {
    std::vector<Units> ends;
    for (const Chord& chord : part.voices.at(0).chords)
        ends.push_back(chord.end);
    return ends;
}

struct EndCase {
    const char* rule;
    std::vector<PartNotes> parts; // the ends of the first are checked
    std::vector<Units> ends;      // 48 grid units to the quarter note
};

// Drum hits last until the next hit, a quarter note at most. A note that may end before its voice's
// next onset or at it, at the same price, ends at it: no rest.
TEST(DurationQuantiser, FollowsTheRulesOfWrittenEnds) {
    const EndCase cases[] = {
        {"a drum hit lasts until the next", {voiceOf({{0, 0.1}, {12, 0.1}}, true)}, {12, 60}},
        {"a drum hit lasts a quarter note at most", {voiceOf({{0, 0.1}, {96, 0.1}}, true)}, {48, 144}},
        // The other part's onsets make the eighth as likely a place to end as the beat.
        {"a note ends at the next onset rather than leave a rest",
         {voiceOf({{0, 0.5}, {48, 0.5}}), voiceOf({{24, 0.5}, {72, 0.5}})},
         {48, 72}},
    };
    const TimeGrid grid{Settings{}};
    ASSERT_EQ(grid.unitsPerQuarter(), 48);
    for (const EndCase& c : cases) {
        std::vector<PartNotes> parts = c.parts;
        chooseDurations(parts, grid, Articulation{0.5, 1.0});
        EXPECT_EQ(endsOf(parts.front()), c.ends) << c.rule;
    }
}

} // namespace
} // namespace plim
