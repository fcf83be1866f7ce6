#include "BeatTime.h"

#include "BeatTracker.h"
#include "ChordOnsets.h"
#include "MidiEvents.h"

#include <algorithm>
#include <cmath>

namespace plim {

namespace {

// Beats are sought in music up to this many seconds long.
constexpr double longestPerformance = 3 * 3600;
// Notes struck this many seconds apart or less are one chord.
constexpr double chordSpread = 0.035;
// Accents of an onset: each note by its loudness (1 at a velocity of 64), this much more when its
// lowest note lies below G3, and this much more for each doubling of the longest note's length in
// units of this many seconds.
constexpr double bassAccent = 1.0;
constexpr int accentedBassBelow = 55;
constexpr double lengthAccent = 2.0;
constexpr double accentLengthUnit = 0.5;
// Onsets within this share of a beat from its thirds or from its halves and quarters tell whether
// beats divide in three or in two; in three when the thirds hold this many times as many.
constexpr double phaseTolerance = 0.06;
constexpr double tripleMajority = 1.3;

// Quarter notes of the file's clock to seconds, by its tempo events.
class FileClock {
public:
    explicit FileClock(const Performance& performance) {
        double seconds = 0;
        double quarters = 0;
        double perQuarter = 0.5;
        for (const TempoEvent& event : performance.tempos) {
            const double at = static_cast<double>(event.tick) / performance.ticksPerQuarter;
            seconds += (at - quarters) * perQuarter;
            quarters = at;
            perQuarter = 60.0 / quarterBpm(event.microsPerQuarter);
            changes_.push_back({quarters, seconds, perQuarter});
        }
        if (changes_.empty() || changes_.front().quarters > 0)
            changes_.insert(changes_.begin(), Change{0, 0, 0.5});
    }

    double seconds(double quarters) const {
        auto it = std::upper_bound(changes_.begin(), changes_.end(), quarters,
                                   [](double q, const Change& c) { return q < c.quarters; });
        const Change& c = it == changes_.begin() ? changes_.front() : *std::prev(it);
        return c.seconds + (quarters - c.quarters) * c.secondsPerQuarter;
    }

private:
    struct Change {
        double quarters;
        double seconds;
        double secondsPerQuarter;
    };
    std::vector<Change> changes_;
};

// The onsets of all parts (notes starting within a chord's spread of the first note of a group are
// one), with their accents.
std::vector<Onset> accentedOnsets(const std::vector<PartNotes>& parts) {
    std::vector<const Note*> notes;
    for (const PartNotes& part : parts)
        for (const Note& note : part.notes)
            notes.push_back(&note);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note* a, const Note* b) { return a->onQuarters < b->onQuarters; });
    std::vector<Onset> onsets;
    for (std::size_t first = 0; first < notes.size();) {
        const double start = notes[first]->onQuarters;
        double loudness = 0;
        double longest = 0;
        int lowest = 128;
        std::size_t next = first;
        for (; next < notes.size() && notes[next]->onQuarters - start <= chordSpread; ++next) {
            loudness += notes[next]->velocity / 64.0;
            longest = std::max(longest, notes[next]->lengthQuarters);
            lowest = std::min(lowest, notes[next]->pitch);
        }
        const double bass = lowest < accentedBassBelow ? bassAccent : 0.0;
        onsets.push_back({start, loudness + bass + lengthAccent * std::log2(1 + longest / accentLengthUnit)});
        first = next;
    }
    return onsets;
}

// The beat (counted from 0, with its fraction) at `seconds`.
double beatAt(const std::vector<double>& beats, double seconds) {
    const auto after = std::upper_bound(beats.begin(), beats.end(), seconds);
    const std::size_t k =
        std::clamp<std::size_t>(static_cast<std::size_t>(after - beats.begin()), 1, beats.size() - 1) - 1;
    return static_cast<double>(k) + (seconds - beats[k]) / (beats[k + 1] - beats[k]);
}

bool near(double phase, double point) {
    return std::fabs(phase - point) < phaseTolerance;
}

// 1.5 when the onsets between beats lie on their thirds more than on their halves and quarters, else 1.
double quartersPerBeat(const std::vector<Onset>& onsets, const std::vector<double>& beats) {
    double thirds = 0;
    double halves = 0;
    for (const Onset& onset : onsets) {
        const double beat = beatAt(beats, onset.seconds);
        const double phase = beat - std::floor(beat);
        if (near(phase, 1.0 / 3) || near(phase, 2.0 / 3))
            ++thirds;
        else if (near(phase, 0.5) || near(phase, 0.25) || near(phase, 0.75))
            ++halves;
    }
    return thirds > tripleMajority * halves ? 1.5 : 1.0;
}

} // namespace

double BeatTimeline::quarterBpm() const {
    std::vector<double> periods;
    for (std::size_t k = 1; k < beats.size(); ++k)
        periods.push_back(beats[k] - beats[k - 1]);
    const auto middle = periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2);
    std::nth_element(periods.begin(), middle, periods.end());
    return 60.0 * quartersPerBeat / *middle;
}

std::optional<BeatTimeline> timeByBeats(std::vector<PartNotes>& parts, const Performance& performance) {
    const FileClock clock(performance);
    double end = 0;
    for (const PartNotes& part : parts)
        for (const Note& note : part.notes)
            end = std::max(end, clock.seconds(note.onQuarters + note.lengthQuarters));
    if (end > longestPerformance)
        return std::nullopt;
    for (PartNotes& part : parts) {
        for (Note& note : part.notes) {
            const double off = clock.seconds(note.onQuarters + note.lengthQuarters);
            note.onQuarters = clock.seconds(note.onQuarters);
            note.leadInQuarters = note.onQuarters;
            note.lengthQuarters = off - note.onQuarters;
        }
        gatherChordOnsets(part, chordSpread);
    }
    const std::vector<Onset> onsets = accentedOnsets(parts);
    BeatTimeline timeline;
    timeline.beats = trackBeats(onsets, end);
    timeline.quartersPerBeat = quartersPerBeat(onsets, timeline.beats);
    for (PartNotes& part : parts)
        for (Note& note : part.notes) {
            const double on = beatAt(timeline.beats, note.onQuarters);
            const double off = beatAt(timeline.beats, note.onQuarters + note.lengthQuarters);
            note.onQuarters = timeline.quartersPerBeat * on;
            note.leadInQuarters = note.onQuarters;
            note.lengthQuarters = timeline.quartersPerBeat * (off - on);
        }
    for (std::int64_t tick : performance.pedalChanges)
        timeline.pedalChanges.push_back(
            timeline.quartersPerBeat *
            beatAt(timeline.beats, clock.seconds(static_cast<double>(tick) / performance.ticksPerQuarter)));
    return timeline;
}

} // namespace plim
