#include "KeySignatures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace plim {

namespace {

constexpr std::size_t signatureCount = mostFifths - fewestFifths + 1;
using Costs = SignatureCounts;

// Accidentals a note costs when its signature's keys fit the notes around it worse by 1 (in correlation)
// than the best signature's.
constexpr double fitWeight = 2;
// A misfit counts up to this much: the notes of a passage in a key far from the signature's are written
// with accidentals under any signature but theirs, so a signature costs no more there for being still
// farther, and a piece's own key is not outweighed by a signature in between that fits none of its keys.
constexpr double mostMisfit = 0.075;
// The key of a measure is estimated from the notes of this many measures on either side of it too.
constexpr std::size_t fitWindow = 8;
// A change of signature must save the accidentals of a section this many quarter notes long (96 measures
// of 4/4) in a key whose signature differs from the one written by this many accidentals a note: a long
// stretch in the new key, whatever the meter and however many notes the piece plays at once.
constexpr double changeQuarters = 384;
constexpr double accidentalsPerNote = 0.25;

// Line-of-fifths positions of the natural letters C D E F G A B.
constexpr int naturalPositions[7] = {0, 2, 4, -1, 1, 3, 5};

// The alteration the signature `fifths` gives the letter `step`: sharps from F on, flats from B on.
int signatureAlter(int step, int fifths) {
    const int position = naturalPositions[step];
    if (fifths > 0)
        return position <= fifths - 2 ? 1 : 0;
    if (fifths < 0)
        return position >= fifths + 6 ? -1 : 0;
    return 0;
}

// For one staff and one signature, the alteration in effect at each staff position of the measure.
class MeasureAlterations {
public:
    explicit MeasureAlterations(int fifths) : fifths_(fifths) {}

    void startMeasure() { written_.clear(); }

    // Whether `spelling` needs an accidental here; from now on its alteration holds at its position.
    bool needsAccidental(const Spelling& spelling) {
        const int position = spelling.step + 7 * spelling.octave;
        for (auto& [place, alter] : written_)
            if (place == position) {
                const bool needed = alter != spelling.alter;
                alter = spelling.alter;
                return needed;
            }
        written_.emplace_back(position, spelling.alter);
        return spelling.alter != signatureAlter(spelling.step, fifths_);
    }

private:
    int fifths_;
    std::vector<std::pair<int, int>> written_; // position, alteration
};

// The notes starting in one measure: how many, and their lengths by pitch class.
struct MeasureNotes {
    double count = 0;
    PitchClasses weights{};
};

std::vector<MeasureNotes> notesPerMeasure(const std::vector<PartNotes>& parts,
                                          const std::vector<Measure>& measures) {
    std::vector<MeasureNotes> result(measures.size());
    for (const PartNotes& part : parts) {
        if (part.info.drums)
            continue;
        for (const Voice& voice : part.voices)
            for (const Chord& chord : voice.chords) {
                const auto after = std::upper_bound(measures.begin(), measures.end(), chord.on,
                                                    [](Units on, const Measure& m) { return on < m.start; });
                MeasureNotes& notes = result[static_cast<std::size_t>(
                    std::max<std::ptrdiff_t>(0, after - measures.begin() - 1))];
                for (std::size_t i : chord.notes) {
                    notes.count += 1;
                    notes.weights[static_cast<std::size_t>(part.notes[i].pitch % 12)] +=
                        part.notes[i].lengthQuarters;
                }
            }
    }
    return result;
}

// For each measure, how much worse each signature's keys fit the notes of the measures around it than
// the best signature's do, up to `mostMisfit`.
std::vector<Costs> misfits(const std::vector<MeasureNotes>& notes) {
    std::vector<Costs> result(notes.size());
    for (std::size_t m = 0; m < notes.size(); ++m) {
        PitchClasses around{};
        const std::size_t from = m > fitWindow ? m - fitWindow : 0;
        for (std::size_t k = from; k < std::min(notes.size(), m + fitWindow + 1); ++k)
            for (std::size_t pc = 0; pc < 12; ++pc)
                around[pc] += notes[k].weights[pc];
        const SignatureFits fits = fitSignatures(around);
        const double best = *std::max_element(fits.begin(), fits.end());
        for (std::size_t s = 0; s < signatureCount; ++s)
            result[m][s] = std::min(mostMisfit, best - fits[s]);
    }
    return result;
}

} // namespace

std::vector<Costs> accidentalsPerMeasure(const std::vector<PartNotes>& parts,
                                         const std::vector<Measure>& measures) {
    std::vector<Costs> counts(measures.size(), Costs{});
    for (const PartNotes& part : parts) {
        if (part.info.drums)
            continue;
        std::vector<const Note*> notes;
        for (const Voice& voice : part.voices)
            for (const Chord& chord : voice.chords)
                for (std::size_t i : chord.notes)
                    notes.push_back(&part.notes[i]);
        std::stable_sort(notes.begin(), notes.end(),
                         [](const Note* a, const Note* b) { return a->on < b->on; });
        std::vector<MeasureAlterations> staves;
        for (int fifths = fewestFifths; fifths <= mostFifths; ++fifths)
            staves.emplace_back(fifths);
        std::size_t m = 0;
        bool started = false;
        for (const Note* note : notes) {
            std::size_t next = m;
            while (next + 1 < measures.size() && measures[next + 1].start <= note->on)
                ++next;
            if (next != m || !started) {
                for (MeasureAlterations& staff : staves)
                    staff.startMeasure();
                m = next;
                started = true;
            }
            for (std::size_t s = 0; s < signatureCount; ++s)
                counts[m][s] += staves[s].needsAccidental(note->spelling) ? 1 : 0;
        }
    }
    return counts;
}

KeyMap chooseSignatures(const std::vector<PartNotes>& parts, const MeterMap& meter) {
    Units last = 0;
    for (const PartNotes& part : parts)
        for (const Voice& voice : part.voices)
            if (!voice.chords.empty())
                last = std::max(last, voice.chords.back().on);
    const std::vector<Measure> measures = meter.measuresUntil(last + 1);
    const std::vector<Costs> accidentals = accidentalsPerMeasure(parts, measures);
    const std::vector<MeasureNotes> notes = notesPerMeasure(parts, measures);
    const std::vector<Costs> misfit = misfits(notes);

    double noteCount = 0;
    for (const MeasureNotes& measure : notes)
        noteCount += measure.count;
    const double quarters = static_cast<double>(measures.back().start + measures.back().length) /
                            static_cast<double>(meter.measureLength(Meter{1, 4}));
    const double changeCost = changeQuarters * accidentalsPerNote * noteCount / quarters;
    // Cheapest cost of the measures so far ending in each signature, and where each came from.
    std::vector<std::array<std::size_t, signatureCount>> from(measures.size());
    Costs total{};
    for (std::size_t m = 0; m < measures.size(); ++m) {
        const std::size_t cheapest =
            static_cast<std::size_t>(std::min_element(total.begin(), total.end()) - total.begin());
        Costs next{};
        for (std::size_t s = 0; s < signatureCount; ++s) {
            const bool change = m > 0 && total[cheapest] + changeCost < total[s];
            from[m][s] = change ? cheapest : s;
            next[s] = (change ? total[cheapest] + changeCost : total[s]) + accidentals[m][s] +
                      fitWeight * notes[m].count * misfit[m][s];
        }
        total = next;
    }
    // Ties go to the signature with fewest accidentals, then to sharps.
    std::size_t s = 0;
    for (std::size_t t = 1; t < signatureCount; ++t) {
        const int fifths = static_cast<int>(t) + fewestFifths;
        const int best = static_cast<int>(s) + fewestFifths;
        const bool fewer =
            std::abs(fifths) < std::abs(best) || (std::abs(fifths) == std::abs(best) && fifths > best);
        if (total[t] < total[s] || (total[t] == total[s] && fewer))
            s = t;
    }
    KeyMap keys;
    for (std::size_t m = measures.size(); m > 0;) {
        --m;
        const std::size_t previous = from[m][s];
        if (previous != s || m == 0)
            keys.insert(keys.begin(), KeyChange{measures[m].start, static_cast<int>(s) + fewestFifths});
        s = previous;
    }
    keys.front().position = 0;
    return keys;
}

} // namespace plim
