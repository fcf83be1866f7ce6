#include "DownbeatTracker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace plim {

namespace {

// How strongly a note marks the beat it starts on: the lowest note there below G3, the longest note's
// length (in beats, doubling from half a beat), the number of notes.
constexpr int bassBelow = 55;
constexpr double bassMark = 1.0;
constexpr double lengthMark = 2.0;
constexpr double markLengthUnit = 0.5;
constexpr double countMark = 1.0;
// What each beat of a measure of two, three and four beats is expected to be marked with (in units of
// the beats' spread around their mean).
constexpr std::size_t longestMeasure = 4;
using Template = std::array<double, longestMeasure>;
constexpr Template templates[] = {{0.55, -0.1, 0, 0}, {0.5, -0.1, -0.1, 0}, {0.55, -0.1, 0.2, -0.1}};
constexpr double markSpread = 0.9;
constexpr std::size_t lengths = std::size(templates);
// The costs of a measure length other than the one before, and of a measure cut short.
constexpr double lengthChangeCost = 3;
constexpr double cutCost = 3;

std::size_t beatsIn(std::size_t length) {
    return length + 2;
}

// How strongly each beat is marked, as its distance from the mean in units of the spread.
std::vector<double> beatMarks(const std::vector<PartNotes>& parts, Units beatUnits, double quartersPerBeat) {
    struct Beat {
        int lowest = 128;
        double longest = 0;
        int count = 0;
    };
    std::vector<Beat> beats;
    for (const PartNotes& part : parts) {
        if (part.info.drums)
            continue;
        for (const Note& note : part.notes) {
            if (note.grace || note.on % beatUnits != 0)
                continue;
            const auto k = static_cast<std::size_t>(note.on / beatUnits);
            if (k >= beats.size())
                beats.resize(k + 1);
            beats[k].lowest = std::min(beats[k].lowest, note.pitch);
            beats[k].longest = std::max(beats[k].longest, note.lengthQuarters / quartersPerBeat);
            ++beats[k].count;
        }
    }
    std::vector<double> marks;
    for (const Beat& beat : beats) {
        double mark = 0;
        if (beat.count > 0)
            mark = (beat.lowest < bassBelow ? bassMark : 0.0) +
                   lengthMark * std::log2(1 + beat.longest / markLengthUnit) +
                   countMark * std::log(1 + beat.count);
        marks.push_back(mark);
    }
    double mean = 0;
    for (double m : marks)
        mean += m / static_cast<double>(marks.size());
    double spread = 0;
    for (double m : marks)
        spread += (m - mean) * (m - mean) / static_cast<double>(marks.size());
    spread = spread > 0 ? std::sqrt(spread) : 1.0;
    for (double& m : marks)
        m = (m - mean) / spread;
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

MeterMap trackDownbeats(const std::vector<PartNotes>& parts, Units beatUnits, Units unitsPerQuarter) {
    const double quartersPerBeat = static_cast<double>(beatUnits) / static_cast<double>(unitsPerQuarter);
    const std::vector<double> marks = beatMarks(parts, beatUnits, quartersPerBeat);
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
