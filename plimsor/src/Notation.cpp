#include "Notation.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

namespace plim {

namespace {

// Staves whose middle note lies below this pitch (B-flat below middle C) get the bass clef.
constexpr int lowestTrebleMedian = 58;
// The lines of the treble and bass staves, as steps of the C major scale from C0 (C4 is middle C): E4 to
// F5 and G2 to A3.
constexpr int trebleBottom = 4 * 7 + 2;
constexpr int trebleTop = 5 * 7 + 3;
constexpr int bassBottom = 2 * 7 + 4;
constexpr int bassTop = 3 * 7 + 5;

// Whole measures through which a note is held or a voice rests are written one by one (the note tied
// at every bar line, a whole-measure rest in each) up to this many in a score, a chord counting each
// of its notes. Beyond it the longest rests through whole measures become one long rest each (which
// the GUIDO engine draws as it would the measures of rests); notes held through more whole measures
// than this, which no long value could show (the engine takes minutes over a note of a few hundred
// whole notes), are refused. Real files stay far below it: the most among those of the tests is 7500.
constexpr std::size_t wholeMeasureSymbols = 100000;

// The step of the C major scale from C0 that a pitch is written on (a black key on the step below).
int scaleStep(int pitch) {
    static constexpr int stepOfPitchClass[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    return (pitch / 12 - 1) * 7 + stepOfPitchClass[pitch % 12];
}

// The ledger lines the notes need on a staff whose lines run from step `bottom` to step `top`.
int ledgerLines(const std::vector<Note>& notes, int bottom, int top) {
    int lines = 0;
    for (const Note& note : notes) {
        const int step = scaleStep(note.pitch);
        lines += step < bottom ? (bottom - step) / 2 : step > top ? (step - top) / 2 : 0;
    }
    return lines;
}

Clef clefFor(const PartNotes& part) {
    if (part.info.drums)
        return Clef::percussion;
    // The left hand's staff is a bass staff, as in any edition, unless a treble staff shows its notes
    // with fewer ledger lines: a left hand that plays around middle C would otherwise get a treble staff
    // with the ledger lines of its low notes.
    if (part.info.leftHand)
        return ledgerLines(part.notes, trebleBottom, trebleTop) < ledgerLines(part.notes, bassBottom, bassTop)
                   ? Clef::treble
                   : Clef::bass;
    std::vector<int> pitches;
    for (const Note& note : part.notes)
        pitches.push_back(note.pitch);
    const auto middle = pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2);
    std::nth_element(pitches.begin(), middle, pitches.end());
    return *middle < lowestTrebleMedian ? Clef::bass : Clef::treble;
}

// Each key change moves to the bar line nearest to it (the earlier of two as near); a later change of
// the list holds from its bar line on.
std::vector<ScoreMeasure> keyedMeasures(const std::vector<Measure>& measures, const KeyMap& keys) {
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> lastChangeAt(measures.size(), none);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const auto after = std::lower_bound(measures.begin(), measures.end(), keys[k].position,
                                            [](const Measure& m, Units p) { return m.start < p; });
        auto nearest = static_cast<std::size_t>(after - measures.begin());
        if (nearest == measures.size() ||
            (nearest > 0 && std::llabs(measures[nearest - 1].start - keys[k].position) <=
                                std::llabs(measures[nearest].start - keys[k].position)))
            --nearest;
        if (lastChangeAt[nearest] == none || lastChangeAt[nearest] < k)
            lastChangeAt[nearest] = k;
    }
    std::vector<ScoreMeasure> result;
    std::size_t key = 0;
    for (std::size_t i = 0; i < measures.size(); ++i) {
        if (lastChangeAt[i] != none)
            key = std::max(key, lastChangeAt[i]);
        result.push_back({measures[i], keys[key].fifths});
    }
    return result;
}

// The longest rest through whole measures that is still written measure by measure, when the rests
// through `rests` whole measures share `room` symbols: each a symbol for every measure, or one when
// joined, the longest joined first. Unbounded when all fit.
std::size_t longestSeparateRest(std::vector<std::size_t> rests, std::size_t room) {
    std::sort(rests.begin(), rests.end());
    std::size_t symbols = rests.size();
    std::size_t longest = 1;
    for (std::size_t i = 0; i < rests.size(); ++i) {
        symbols += rests[i] - 1;
        if (i + 1 < rests.size() && rests[i + 1] == rests[i])
            continue;
        if (symbols > room)
            return longest;
        longest = rests[i];
    }
    return std::numeric_limits<std::size_t>::max();
}

class VoiceLayout {
public:
    VoiceLayout(const std::vector<ScoreMeasure>& measures, const NoteValues& values)
        : measures_(measures), values_(values) {}

    // Counts the voice's whole measures of held notes (one symbol for each note) into `heldSymbols`,
    // and adds the length of each of its rests through two or more whole measures to `rests`.
    void countWholeMeasures(const Voice& voice, std::size_t& heldSymbols,
                            std::vector<std::size_t>& rests) const {
        forEachStretch(voice, [&](Units from, Units to, const Chord* chord) {
            const auto [first, end] = wholeMeasures(from, to);
            if (chord != nullptr)
                heldSymbols += (end - first) * chord->notes.size();
            else if (end - first >= 2)
                rests.push_back(end - first);
        });
    }

    // The voice's events, with rests in its silences; a rest through more than `longestRest` whole
    // measures is one long rest.
    std::vector<NotationEvent> layOut(const PartNotes& part, const Voice& voice, std::size_t longestRest) {
        events_.clear();
        forEachStretch(voice, [&](Units from, Units to, const Chord* chord) {
            NotationEvent event;
            if (chord != nullptr) {
                for (std::size_t i : chord->notes)
                    event.notes.push_back(part.notes[i].spelling);
                for (std::size_t g : chord->graces)
                    event.graces.push_back(part.notes[g].spelling);
            }
            place(from, to, event, longestRest);
        });
        return std::move(events_);
    }

private:
    // Calls `visit(from, to, chord)` for the voice's chords and the silences between them (a null
    // chord), in order, up to the end of the last measure.
    template <typename Visit> void forEachStretch(const Voice& voice, Visit visit) const {
        Units position = 0;
        for (const Chord& chord : voice.chords) {
            if (chord.on > position)
                visit(position, chord.on, nullptr);
            visit(chord.on, chord.end, &chord);
            position = chord.end;
        }
        if (position < endOf(measures_.size() - 1))
            visit(position, endOf(measures_.size() - 1), nullptr);
    }

    // Writes [from, to) as pieces cut at bar lines and into symbols; the pieces of a note are tied.
    void place(Units from, Units to, const NotationEvent& model, std::size_t longestRest) {
        const auto [wholeFirst, wholeEnd] = wholeMeasures(from, to);
        const bool joined = model.isRest() && wholeEnd - wholeFirst > longestRest;
        bool first = true;
        for (std::size_t m = measureAt(from); m < measures_.size() && from < to;) {
            const std::size_t next = joined && m == wholeFirst ? wholeEnd : m + 1;
            const Units stop = std::min(to, endOf(next - 1));
            const std::vector<Units> pieces = next > m + 1 ? std::vector<Units>{stop - from}
                                                           : values_.split(from - startOf(m), stop - from);
            for (Units piece : pieces) {
                NotationEvent event = model;
                if (!first)
                    event.graces.clear();
                event.position = from;
                event.duration = piece;
                event.measure = m;
                from += piece;
                event.tiedToNext = !event.isRest() && from < to;
                events_.push_back(std::move(event));
                first = false;
            }
            m = next;
        }
    }

    // The measures that lie wholly inside [from, to), as the range [first, end) of their indices.
    std::pair<std::size_t, std::size_t> wholeMeasures(Units from, Units to) const {
        std::size_t first = measureAt(from);
        if (startOf(first) < from)
            ++first;
        const std::size_t end = to >= endOf(measures_.size() - 1) ? measures_.size() : measureAt(to);
        return {first, std::max(first, end)};
    }

    Units startOf(std::size_t m) const { return measures_[m].measure.start; }
    Units endOf(std::size_t m) const { return startOf(m) + measures_[m].measure.length; }

    // A position on a bar line belongs to the measure it opens: with starts 0, 16 and 32, position
    // 16 gives index 1.
    std::size_t measureAt(Units position) const {
        auto it = std::upper_bound(measures_.begin(), measures_.end(), position,
                                   [](Units p, const ScoreMeasure& m) { return p < m.measure.start; });
        return static_cast<std::size_t>(std::distance(measures_.begin(), it)) - 1;
    }

    const std::vector<ScoreMeasure>& measures_;
    const NoteValues& values_;
    std::vector<NotationEvent> events_;
};

} // namespace

Units scoreEnd(const std::vector<PartNotes>& parts) {
    Units end = 1;
    for (const PartNotes& part : parts)
        for (const Voice& voice : part.voices)
            for (const Chord& chord : voice.chords)
                end = std::max(end, chord.end);
    return end;
}

std::optional<NotatedScore> buildScore(const std::vector<PartNotes>& parts, const MeterMap& meter,
                                       const KeyMap& keys, std::vector<TempoMark> tempos,
                                       Units unitsPerQuarter, std::string& error) {
    NotatedScore score;
    score.unitsPerQuarter = unitsPerQuarter;
    score.measures = keyedMeasures(meter.measuresUntil(scoreEnd(parts)), keys);
    score.tempos = std::move(tempos);
    const NoteValues values(unitsPerQuarter);
    VoiceLayout layout(score.measures, values);
    std::size_t heldSymbols = 0;
    std::vector<std::size_t> rests;
    for (const PartNotes& part : parts)
        for (const Voice& voice : part.voices)
            layout.countWholeMeasures(voice, heldSymbols, rests);
    if (heldSymbols + rests.size() > wholeMeasureSymbols) {
        error = "notes are held through more than " + std::to_string(wholeMeasureSymbols) +
                " whole measures in all (each note of a chord counted), more than this converter writes out";
        return std::nullopt;
    }
    const std::size_t longestRest = longestSeparateRest(std::move(rests), wholeMeasureSymbols - heldSymbols);
    for (const PartNotes& part : parts) {
        const int staff = static_cast<int>(score.staves.size()) + 1;
        score.staves.push_back({part.info.name, clefFor(part), static_cast<int>(part.voices.size())});
        for (std::size_t v = 0; v < part.voices.size(); ++v)
            score.voices.push_back(
                {staff, static_cast<int>(v), layout.layOut(part, part.voices[v], longestRest)});
    }
    return score;
}

} // namespace plim
