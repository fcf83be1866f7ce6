#include "DownbeatTracker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace plim {

namespace {

// How strongly each beat marks a downbeat: a weighed sum of what sets downbeats apart from other
// beats in played music, each measured against its spread over the piece: many notes start on it, its
// lowest note lies below those of the beats around, a long note starts on it, the harmony changes (the
// pitch classes that start there differ from those of the beat before, bass notes and long ones
// counting more), and notes were played between it and the beat before. The weights are those of a
// logistic regression of the annotated downbeats on these measures in the benchmark's tuning half of
// piano performances.
constexpr double countWeight = 0.21;
constexpr double lowWeight = 0.275;
constexpr double lengthWeight = 0.366;
constexpr double harmonyWeight = 0.262;
constexpr double leadInWeight = 0.135;
// A sustain pedal that goes down or up from a little before a beat to a third of the way to the next
// (players change the pedal with the harmony, mostly just after a downbeat: on the benchmark's tuning
// half, near 40 % of the annotated downbeats and 24 % of the other beats), with this weight (chosen on
// that half, beside the regression's weights).
constexpr double pedalWeight = 0.3;
constexpr double pedalBefore = 0.15; // of a beat
constexpr double pedalAfter = 0.35;
// The beats on either side whose lowest notes a beat's lowest note is measured against.
constexpr std::size_t bassReach = 4;
// A note counts towards the harmony of its beat by its length (in beats, up to this), twice below
// middle C.
constexpr double longestHarmonyNote = 4;
constexpr int harmonyBassBelow = 60;
// What each beat of a measure of two, three and four beats is expected to be marked with (in units of
// the beats' spread around their mean).
constexpr std::size_t longestMeasure = 4;
using Template = std::array<double, longestMeasure>;
constexpr Template templates[] = {{0.55, -0.1, 0, 0}, {0.5, -0.1, -0.1, 0}, {0.55, -0.1, 0.2, -0.1}};
constexpr double markSpread = 0.9;
constexpr std::size_t lengths = std::size(templates);
// The costs of a measure length other than the one before, and of a measure cut short: a piece keeps
// its measure length through the beats found slipping, which cost a short measure each.
constexpr double lengthChangeCost = 30;
constexpr double cutCost = 0.8;

std::size_t beatsIn(std::size_t length) {
    return length + 2;
}

struct BeatNotes {
    int count = 0;                   // notes that start on the beat
    int lowest = 128;                // of those
    double longest = 0;              // of those, in beats
    int between = 0;                 // notes that start after the beat before and before this one
    std::array<double, 12> chroma{}; // of the notes that start from this beat to the next
};

std::vector<BeatNotes> notesByBeat(const std::vector<PartNotes>& parts, Units beatUnits,
                                   double quartersPerBeat) {
    std::vector<BeatNotes> beats;
    forEachPitchedNote(parts, [&](const Note& note) {
        const auto k = static_cast<std::size_t>(note.on / beatUnits);
        const bool onBeat = note.on % beatUnits == 0;
        if (k + 1 >= beats.size())
            beats.resize(k + 2);
        const double length = note.lengthQuarters / quartersPerBeat;
        beats[k].chroma[static_cast<std::size_t>(note.pitch % 12)] +=
            std::min(length, longestHarmonyNote) * (note.pitch < harmonyBassBelow ? 2.0 : 1.0);
        if (!onBeat) {
            ++beats[k + 1].between;
            return;
        }
        beats[k].lowest = std::min(beats[k].lowest, note.pitch);
        beats[k].longest = std::max(beats[k].longest, length);
        ++beats[k].count;
    });
    if (!beats.empty())
        beats.pop_back();
    return beats;
}

// 1 minus the cosine of two pitch-class weights; 1 where only the first has notes, 0 where it has none.
double harmonyChange(const std::array<double, 12>& now, const std::array<double, 12>& before) {
    double dot = 0, a = 0, b = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        dot += now[i] * before[i];
        a += now[i] * now[i];
        b += before[i] * before[i];
    }
    if (a == 0)
        return 0;
    return b == 0 ? 1 : 1 - dot / std::sqrt(a * b);
}

// How far the lowest note on beat k lies below the median of the lowest notes on the beats around it,
// in octaves; half an octave above where nothing starts on the beat.
double lowness(const std::vector<BeatNotes>& beats, std::size_t k) {
    if (beats[k].count == 0)
        return -0.5;
    std::vector<int> around;
    for (std::size_t j = k >= bassReach ? k - bassReach : 0; j < beats.size() && j <= k + bassReach; ++j)
        if (beats[j].count > 0)
            around.push_back(beats[j].lowest);
    const auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
    std::nth_element(around.begin(), middle, around.end());
    return (*middle - beats[k].lowest) / 12.0;
}

// Each value as its distance from their mean, in units of their spread.
void standardise(std::vector<double>& values) {
    double mean = 0;
    for (double v : values)
        mean += v / static_cast<double>(values.size());
    double spread = 0;
    for (double v : values)
        spread += (v - mean) * (v - mean) / static_cast<double>(values.size());
    spread = spread > 0 ? std::sqrt(spread) : 1.0;
    for (double& v : values)
        v = (v - mean) / spread;
}

// How strongly each beat is marked, as its distance from the mean in units of the spread.
std::vector<double> beatMarks(const std::vector<PartNotes>& parts, Units beatUnits, double quartersPerBeat,
                              const std::vector<double>& pedalChanges) {
    const std::vector<BeatNotes> beats = notesByBeat(parts, beatUnits, quartersPerBeat);
    const std::size_t n = beats.size();
    std::vector<double> count(n), low(n), length(n), harmony(n), leadIn(n), pedal(n);
    for (double at : pedalChanges) {
        const double beat = at / quartersPerBeat;
        const double k = std::floor(beat + pedalBefore);
        if (k >= 0 && k < static_cast<double>(n) && beat - k <= pedalAfter)
            pedal[static_cast<std::size_t>(k)] = 1;
    }
    for (std::size_t k = 0; k < n; ++k) {
        count[k] = std::log1p(beats[k].count);
        low[k] = lowness(beats, k);
        length[k] = std::log2(1 + beats[k].longest);
        harmony[k] = harmonyChange(beats[k].chroma, k > 0 ? beats[k - 1].chroma : std::array<double, 12>{});
        leadIn[k] = std::log1p(beats[k].between);
    }
    for (auto* feature : {&count, &low, &length, &harmony, &leadIn, &pedal})
        standardise(*feature);
    std::vector<double> marks(n);
    for (std::size_t k = 0; k < n; ++k)
        marks[k] = countWeight * count[k] + lowWeight * low[k] + lengthWeight * length[k] +
                   harmonyWeight * harmony[k] + leadInWeight * leadIn[k] + pedalWeight * pedal[k];
    standardise(marks);
    return marks;
}

// A state of the search: the measure length (index into `templates`) and the beat within the measure.
struct State {
    std::size_t length;
    std::size_t beat;
};

// How much likelier a beat marked `mark` is in this state than at random: its log-likelihood ratio when the
// marks of the state's beats spread around the template's value as all marks spread around their mean.
double fit(const State& state, double mark) {
    const double expected = templates[state.length][state.beat];
    return (expected * mark - 0.5 * expected * expected) / (markSpread * markSpread);
}

// For every beat, the state of the best sequence of measures: its measure length and beat number.
std::vector<State> bestMeasures(const std::vector<double>& marks) {
    std::vector<State> states;
    for (std::size_t l = 0; l < lengths; ++l)
        for (std::size_t b = 0; b < beatsIn(l); ++b)
            states.push_back({l, b});
    const std::size_t count = states.size();
    auto index = [&](std::size_t length, std::size_t beat) {
        std::size_t i = 0;
        for (std::size_t l = 0; l < length; ++l)
            i += beatsIn(l);
        return i + beat;
    };
    std::vector<double> score(count);
    for (std::size_t s = 0; s < count; ++s)
        score[s] = fit(states[s], marks[0]);
    std::vector<std::vector<std::size_t>> from(marks.size(), std::vector<std::size_t>(count, 0));
    for (std::size_t k = 1; k < marks.size(); ++k) {
        std::vector<double> next(count, -std::numeric_limits<double>::infinity());
        for (std::size_t s = 0; s < count; ++s) {
            const State& to = states[s];
            auto consider = [&](std::size_t before, double cost) {
                if (score[before] - cost > next[s]) {
                    next[s] = score[before] - cost;
                    from[k][s] = before;
                }
            };
            if (to.beat > 0) {
                consider(index(to.length, to.beat - 1), 0.0);
                continue;
            }
            for (std::size_t l = 0; l < lengths; ++l)
                for (std::size_t b = 0; b < beatsIn(l); ++b) {
                    const bool whole = b + 1 == beatsIn(l);
                    consider(index(l, b),
                             (whole ? 0.0 : cutCost) + (l != to.length ? lengthChangeCost : 0.0));
                }
        }
        for (std::size_t s = 0; s < count; ++s)
            next[s] += fit(states[s], marks[k]);
        score = std::move(next);
    }
    std::size_t s = static_cast<std::size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    std::vector<State> path(marks.size());
    for (std::size_t k = marks.size(); k > 0;) {
        --k;
        path[k] = states[s];
        s = from[k][s];
    }
    return path;
}

Meter meterOf(std::size_t beats, double quartersPerBeat) {
    const int n = static_cast<int>(beats);
    return quartersPerBeat == 1.0 ? Meter{n, 4} : Meter{3 * n, 8};
}

} // namespace

MeterMap trackDownbeats(const std::vector<PartNotes>& parts, Units beatUnits, Units unitsPerQuarter,
                        const std::vector<double>& pedalChanges) {
    const double quartersPerBeat = static_cast<double>(beatUnits) / static_cast<double>(unitsPerQuarter);
    const std::vector<double> marks = beatMarks(parts, beatUnits, quartersPerBeat, pedalChanges);
    if (marks.size() < 2)
        return MeterMap(unitsPerQuarter, {{0, meterOf(4, quartersPerBeat)}}, 0);
    const std::vector<State> path = bestMeasures(marks);
    // The measures as the beats where they start; before the first, an upbeat.
    std::vector<std::size_t> starts;
    for (std::size_t k = 0; k < path.size(); ++k)
        if (path[k].beat == 0)
            starts.push_back(k);
    starts.push_back(path.size());
    std::vector<MeterMap::Change> changes;
    for (std::size_t m = 0; m + 1 < starts.size(); ++m) {
        const Meter meter = meterOf(starts[m + 1] - starts[m], quartersPerBeat);
        const Units position = m == 0 ? 0 : static_cast<Units>(starts[m]) * beatUnits;
        // The last measure, which the music may not fill, keeps the meter before it.
        const bool last = m + 2 == starts.size() && m > 0;
        if (!last && (changes.empty() || changes.back().meter != meter))
            changes.push_back({position, meter});
    }
    return MeterMap(unitsPerQuarter, changes, static_cast<Units>(starts.front()) * beatUnits);
}

} // namespace plim
