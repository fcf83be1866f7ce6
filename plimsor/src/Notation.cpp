/*
 * Turns parts whose notes already have grid times, spellings and voices into a score. buildScore
 * finds the end of the last chord, has the meter map cut the time up to there into measures, and
 * keyedMeasures gives each one its key. One VoiceLayout then serves all voices in turn, walking
 * each from chord to chord and placing rests and notes as tied symbols, one event list per
 * measure. It reads the score's own measures, so these must be complete before the first voice is
 * laid out.
 */
#include "Notation.h"

#include <algorithm>
#include <cstdlib>

namespace plim {

namespace {

// Staves whose middle note lies below this pitch (B-flat below middle C) get the bass clef.
constexpr int lowestTrebleMedian = 58;

// Judges by the median, so a few stray notes do not change the clef. Needs at least one note;
// extractNotes makes no part without.
Clef clefFor(const PartNotes& part) {
    if (part.info.drums)
        return Clef::Percussion;
    std::vector<int> pitches;
    for (const Note& note : part.notes)
        pitches.push_back(note.pitch);
    // With an even count this is the upper of the two middle notes: 50, 55, 60, 64 gives 60 and so
    // a treble clef.
    const auto middle = pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2);
    std::nth_element(pitches.begin(), middle, pitches.end());
    return *middle < lowestTrebleMedian ? Clef::Bass : Clef::Treble;
}

// Needs at least one key, which also covers the measures before the first change. The first
// measure is always marked as a key change, so that its signature is shown.
std::vector<ScoreMeasure> keyedMeasures(const std::vector<Measure>& measures, const KeyMap& keys) {
    std::vector<ScoreMeasure> result;
    for (const Measure& m : measures)
        result.push_back({m, keys.front().fifths, result.empty()});
    for (const KeyChange& key : keys) {
        // The bar line nearest to the change.
        std::size_t nearest = 0;
        // The comparison is strict, so a tie goes to the earlier bar line: with bars at 0 and 16,
        // a change at 8 moves to 0.
        for (std::size_t i = 0; i < result.size(); ++i)
            if (std::llabs(result[i].measure.start - key.position) <
                std::llabs(result[nearest].measure.start - key.position))
                nearest = i;
        // Fills through to the end; later keys overwrite their own stretch, and of two that land
        // on one bar line the later in the list wins.
        for (std::size_t i = nearest; i < result.size(); ++i)
            result[i].fifths = key.fifths;
    }
    for (std::size_t i = 1; i < result.size(); ++i)
        result[i].keyChanges = result[i].fifths != result[i - 1].fifths;
    return result;
}

class VoiceLayout {
public:
    VoiceLayout(const std::vector<ScoreMeasure>& measures, const NoteValues& values)
        : measures_(measures), values_(values) {}

    std::vector<std::vector<NotationEvent>> layOut(const PartNotes& part, const Voice& voice) {
        // The previous voice's lists were moved out, so every voice starts from fresh ones.
        events_.assign(measures_.size(), {});
        Units position = 0;
        for (const Chord& chord : voice.chords) {
            if (chord.on > position)
                place(position, chord.on, NotationEvent{});
            NotationEvent event;
            for (std::size_t i : chord.notes)
                event.notes.push_back(part.notes[i].spelling);
            for (std::size_t g : chord.graces)
                event.graces.push_back(part.notes[g].spelling);
            place(chord.on, chord.end, event);
            position = chord.end;
        }
        const Measure& last = measures_.back().measure;
        if (position < last.start + last.length)
            place(position, last.start + last.length, NotationEvent{});
        return std::move(events_);
    }

private:
    // Writes [from, to) as pieces cut at bar lines and into symbols; the pieces of a note are tied.
    void place(Units from, Units to, const NotationEvent& model) {
        bool first = true;
        for (std::size_t m = measureAt(from); m < measures_.size() && from < to; ++m) {
            const Measure& measure = measures_[m].measure;
            const Units stop = std::min(to, measure.start + measure.length);
            // The split is computed once, before the loop advances `from`. With bars of 16 units
            // and 4 to the quarter, a note over [12, 20) becomes 4 units in each of two measures,
            // the first tied. Graces stay with the first piece only.
            for (Units piece : values_.split(from - measure.start, stop - from)) {
                NotationEvent event = model;
                if (!first)
                    event.graces.clear();
                event.position = from;
                event.duration = piece;
                from += piece;
                event.tiedToNext = !event.isRest() && from < to;
                events_[m].push_back(std::move(event));
                first = false;
            }
        }
    }

    // A position on a bar line belongs to the measure it opens: with starts 0, 16 and 32, position
    // 16 gives index 1.
    std::size_t measureAt(Units position) const {
        auto it = std::upper_bound(measures_.begin(), measures_.end(), position,
                                   [](Units p, const ScoreMeasure& m) { return p < m.measure.start; });
        return static_cast<std::size_t>(std::distance(measures_.begin(), it)) - 1;
    }

    const std::vector<ScoreMeasure>& measures_;
    const NoteValues& values_;
    std::vector<std::vector<NotationEvent>> events_;
};

} // namespace

Score buildScore(const std::vector<PartNotes>& parts, const MeterMap& meter, const KeyMap& keys,
                 std::vector<TempoMark> tempos, Units unitsPerQuarter) {
    // Starting at 1 asks for a stretch of time even when there are no chords.
    Units end = 1;
    for (const PartNotes& part : parts)
        for (const Voice& voice : part.voices)
            for (const Chord& chord : voice.chords)
                end = std::max(end, chord.end);
    Score score;
    score.unitsPerQuarter = unitsPerQuarter;
    score.measures = keyedMeasures(meter.measuresUntil(end), keys);
    score.tempos = std::move(tempos);
    const NoteValues values(unitsPerQuarter);
    VoiceLayout layout(score.measures, values);
    for (const PartNotes& part : parts) {
        const int staff = static_cast<int>(score.staves.size()) + 1;
        score.staves.push_back({part.info.name, clefFor(part), static_cast<int>(part.voices.size())});
        for (std::size_t v = 0; v < part.voices.size(); ++v)
            score.voices.push_back({staff, static_cast<int>(v), layout.layOut(part, part.voices[v])});
    }
    return score;
}

} // namespace plim
