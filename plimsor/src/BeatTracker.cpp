#include "BeatTracker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plim {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double frameSeconds = 0.01;
// Beat periods tried: from this many seconds up, in steps of a twenty-fourth of an octave.
constexpr double shortestPeriod = 0.2;
constexpr int stepsPerOctave = 24;
constexpr int periodCount = 80; // up to 2 seconds
// Intervals are also counted at half the periods tried (a beat's subdivisions), which favour a period
// with this weight.
constexpr int margin = stepsPerOctave;
constexpr int laggedCount = periodCount + margin;
constexpr double halfWeight = 0.6;
// An interval counts for a period by a Gaussian of this width: a few hundredths of a second and a
// share of the period (a tempo that wavers).
constexpr double lagJitter = 0.02;
constexpr double lagJitterShare = 0.02;
// The tempo is estimated in windows this many seconds apart, each from the intervals of this many
// windows on either side (weighed less with distance).
constexpr double windowSeconds = 1.0;
constexpr int windowReach = 4;
// Usual beat periods: a log-normal prior, this many octaves wide, around the usual period, or where the
// notes come faster, around this many times the median interval between onsets (of those up to a
// longest gap apart): on the benchmark's tuning half of piano performances the annotated beat is about
// 4 median intervals (give or take 0.74 octave, against 0.94 octave around one fixed period), and
// dense music tracked by the usual period alone got two or four of its beats as one. Sparse music
// keeps the usual period: a tune in quarter notes is not taken to have half-note beats.
constexpr double intervalsPerBeat = 4;
constexpr double longestGap = 2.0;
constexpr double usualPeriod = 0.6;
constexpr double periodSpread = 0.9;
// The cost of a tempo that changes by an octave from one window to the next; a window's evidence counts
// in log, with this floor.
constexpr double tempoChangeCost = 4.0;
constexpr double evidenceFloor = 0.05;
// Beats: an interval may be this much shorter or longer than the window's period, at a cost of this
// many times the square of its log ratio to the period, against the accents the beats meet.
constexpr double shortestStep = 0.67;
constexpr double longestStep = 1.5;
constexpr double tightness = 8;
// Rounds of beats found again at the tempo the beats found keep, as the median interval of this many
// beats on either side.
constexpr int refineRounds = 2;
constexpr std::size_t refineReach = 4;

double periodOf(int lagged) {
    return shortestPeriod * std::exp2(static_cast<double>(lagged - margin) / stepsPerOctave);
}

int frameOf(double seconds) {
    return static_cast<int>(std::lround(seconds / frameSeconds));
}

using Evidence = std::vector<std::vector<double>>; // [window][lagged period]

// For every window, how strongly the intervals between onsets whose midpoint falls in it fill each
// lagged period (accents multiplied).
Evidence intervalEvidence(const std::vector<Onset>& onsets, std::size_t windows) {
    Evidence evidence(windows, std::vector<double>(laggedCount, 0.0));
    const double longestLag = periodOf(laggedCount - 1) * (1 + 3 * lagJitterShare) + 3 * lagJitter;
    for (std::size_t i = 0; i < onsets.size(); ++i)
        for (std::size_t j = i + 1; j < onsets.size(); ++j) {
            const double lag = onsets[j].seconds - onsets[i].seconds;
            if (lag > longestLag)
                break;
            const double centre = std::log2(lag / shortestPeriod) * stepsPerOctave + margin;
            const int from = std::max(0, static_cast<int>(std::floor(centre - 4)));
            const int to = std::min(laggedCount - 1, static_cast<int>(std::ceil(centre + 4)));
            const auto window =
                std::min(windows - 1, static_cast<std::size_t>(0.5 * (onsets[i].seconds + onsets[j].seconds) /
                                                               windowSeconds));
            for (int p = from; p <= to; ++p) {
                const double period = periodOf(p);
                const double z = (lag - period) / (lagJitter + lagJitterShare * period);
                evidence[window][static_cast<std::size_t>(p)] +=
                    onsets[i].weight * onsets[j].weight * std::exp(-0.5 * z * z);
            }
        }
    return evidence;
}

// The beat period of every window (seconds): the best path through the windows' evidence, the prior
// around the `expected` period and the cost of changing tempo.
std::vector<double> windowPeriods(const std::vector<Onset>& onsets, std::size_t windows, double expected) {
    const Evidence raw = intervalEvidence(onsets, windows);
    std::vector<std::vector<double>> score(windows, std::vector<double>(periodCount, 0.0));
    std::vector<std::vector<int>> from(windows, std::vector<int>(periodCount, 0));
    for (std::size_t k = 0; k < windows; ++k) {
        std::vector<double> fill(periodCount, 0.0);
        for (int d = -windowReach; d <= windowReach; ++d) {
            const auto w = static_cast<std::ptrdiff_t>(k) + d;
            if (w < 0 || w >= static_cast<std::ptrdiff_t>(windows))
                continue;
            const double weight = 0.5 * (1 + std::cos(pi * d / (windowReach + 1)));
            const auto& lagged = raw[static_cast<std::size_t>(w)];
            for (int p = 0; p < periodCount; ++p)
                fill[static_cast<std::size_t>(p)] +=
                    weight * (lagged[static_cast<std::size_t>(p + margin)] +
                              halfWeight * lagged[static_cast<std::size_t>(p)]);
        }
        const double most = *std::max_element(fill.begin(), fill.end());
        for (int p = 0; p < periodCount; ++p) {
            const double octaves = std::log2(periodOf(p + margin) / expected) / periodSpread;
            double here = -0.5 * octaves * octaves;
            here += most > 0 ? std::log(fill[static_cast<std::size_t>(p)] / most + evidenceFloor) : 0.0;
            double best = k == 0 ? 0.0 : -std::numeric_limits<double>::infinity();
            for (int q = 0; k > 0 && q < periodCount; ++q) {
                const double s = score[k - 1][static_cast<std::size_t>(q)] -
                                 tempoChangeCost * std::abs(p - q) / stepsPerOctave;
                if (s > best) {
                    best = s;
                    from[k][static_cast<std::size_t>(p)] = q;
                }
            }
            score[k][static_cast<std::size_t>(p)] = best + here;
        }
    }
    std::vector<double> periods(windows);
    int p =
        static_cast<int>(std::max_element(score.back().begin(), score.back().end()) - score.back().begin());
    for (std::size_t k = windows; k > 0;) {
        --k;
        periods[k] = periodOf(p + margin);
        p = from[k][static_cast<std::size_t>(p)];
    }
    return periods;
}

// The period a beat is expected to have: the usual one, or the usual number of intervals between onsets
// where that is shorter.
double expectedPeriod(const std::vector<Onset>& onsets) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < onsets.size(); ++i)
        if (onsets[i].seconds - onsets[i - 1].seconds < longestGap)
            gaps.push_back(onsets[i].seconds - onsets[i - 1].seconds);
    if (gaps.empty())
        return usualPeriod;
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2);
    std::nth_element(gaps.begin(), middle, gaps.end());
    return std::min(usualPeriod, intervalsPerBeat * *middle);
}

// The accents of the onsets as a signal over frames, spread over two frames on either side (notes of a
// chord are not struck quite together), in units of the mean accent.
std::vector<double> accentSignal(const std::vector<Onset>& onsets, std::size_t frames) {
    double total = 0;
    for (const Onset& onset : onsets)
        total += onset.weight;
    const double unit = total > 0 ? total / static_cast<double>(onsets.size()) : 1.0;
    std::vector<double> signal(frames, 0.0);
    for (const Onset& onset : onsets) {
        const int at = frameOf(onset.seconds);
        for (int d = -2; d <= 2; ++d) {
            const int f = at + d;
            if (f >= 0 && f < static_cast<int>(frames))
                signal[static_cast<std::size_t>(f)] += onset.weight / unit * (1 - std::abs(d) / 3.0);
        }
    }
    return signal;
}

// The beat period (in frames) at every frame, from the windows' periods, changing smoothly between them.
std::vector<double> framePeriods(const std::vector<double>& windowPeriods, std::size_t frames) {
    std::vector<double> periods(frames);
    const std::size_t windows = windowPeriods.size();
    for (std::size_t f = 0; f < frames; ++f) {
        const double at = static_cast<double>(f) * frameSeconds / windowSeconds;
        const auto k = std::min(windows - 1, static_cast<std::size_t>(at));
        const std::size_t next = std::min(windows - 1, k + 1);
        const double share = std::clamp(at - static_cast<double>(k), 0.0, 1.0);
        periods[f] =
            std::exp((1 - share) * std::log(windowPeriods[k]) + share * std::log(windowPeriods[next])) /
            frameSeconds;
    }
    return periods;
}

// The frames of the beats that meet the strongest accents while their intervals stay near the period of
// each frame: the best of all such sequences, by dynamic programming, ending at the last frame's reach.
std::vector<int> beatFrames(const std::vector<double>& accent, const std::vector<double>& periods) {
    const std::size_t frames = accent.size();
    // Best score of a beat sequence ending with a beat at each frame, and the beat before it.
    std::vector<double> score(frames, 0.0);
    std::vector<int> previous(frames, -1);
    for (std::size_t f = 0; f < frames; ++f) {
        const double period = periods[f];
        const int shortest = std::max(1, static_cast<int>(std::floor(shortestStep * period)));
        const int longest = static_cast<int>(std::ceil(longestStep * period));
        double best = 0;
        for (int step = shortest; step <= longest && step <= static_cast<int>(f); ++step) {
            const double ratio = std::log(step / period);
            const double s = score[f - static_cast<std::size_t>(step)] - tightness * ratio * ratio;
            if (s > best) {
                best = s;
                previous[f] = static_cast<int>(f) - step;
            }
        }
        score[f] = accent[f] + best;
    }
    const int last = static_cast<int>(frames) - 1;
    const int reach = static_cast<int>(std::ceil(periods.back()));
    int beat = last;
    for (int f = last; f >= std::max(0, last - reach); --f)
        if (score[static_cast<std::size_t>(f)] > score[static_cast<std::size_t>(beat)])
            beat = f;
    std::vector<int> beats;
    for (int f = beat; f >= 0; f = previous[static_cast<std::size_t>(f)])
        beats.push_back(f);
    std::reverse(beats.begin(), beats.end());
    return beats;
}

// The period at every frame as the beats found keep it: the median of the intervals of the nearest beats.
std::vector<double> periodsOfBeats(const std::vector<int>& beats, std::size_t frames) {
    std::vector<double> periods(frames);
    if (beats.size() < 2)
        return periods;
    std::vector<double> local;
    for (std::size_t i = 0; i + 1 < beats.size(); ++i) {
        std::vector<double> around;
        for (std::size_t j = i >= refineReach ? i - refineReach : 0;
             j + 1 < beats.size() && j <= i + refineReach; ++j)
            around.push_back(beats[j + 1] - beats[j]);
        std::nth_element(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2),
                         around.end());
        local.push_back(around[around.size() / 2]);
    }
    std::size_t i = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        while (i + 1 < local.size() && static_cast<int>(f) >= beats[i + 1])
            ++i;
        periods[f] = local[i];
    }
    return periods;
}

} // namespace

std::vector<double> trackBeats(const std::vector<Onset>& onsets, double end) {
    if (onsets.empty())
        return {0.0, std::max(end, usualPeriod)};
    const double last = std::max(end, onsets.back().seconds);
    const auto windows = static_cast<std::size_t>(last / windowSeconds) + 1;
    const auto frames = static_cast<std::size_t>(frameOf(onsets.back().seconds) + 1);
    const std::vector<double> accent = accentSignal(onsets, frames);
    // The beats at the windows' tempo; then again at the tempo those beats keep, which follows the
    // player more closely.
    std::vector<int> found =
        beatFrames(accent, framePeriods(windowPeriods(onsets, windows, expectedPeriod(onsets)), frames));
    for (int round = 0; round < refineRounds; ++round)
        found = beatFrames(accent, periodsOfBeats(found, frames));
    std::vector<double> beats;
    for (int f : found)
        beats.push_back(f * frameSeconds);
    // Beats go on at the tempo of the nearest ones to cover the music from its first onset to its end.
    while (beats.size() < 2)
        beats.push_back(beats.empty() ? 0.0 : beats.back() + usualPeriod);
    while (beats.front() > onsets.front().seconds + 1e-9)
        beats.insert(beats.begin(), 2 * beats[0] - beats[1]);
    while (beats.back() < last)
        beats.push_back(2 * beats.back() - beats[beats.size() - 2]);
    return beats;
}

} // namespace plim
