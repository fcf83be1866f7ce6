#include "MetricLevels.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace plim {

namespace {

// What happens on a sixteenth, one bit each.
enum Event : std::size_t { onset, bassNote, quarterNote, longNote, chord, harmonyChange, held };
// Held notes are marked by the levels the other way round: fewest on the measure's start.
constexpr bool fallsWithLevel[] = {true, true, true, true, true, true, false};
constexpr int bassReach = 8;   // sixteenths either side within which the lowest note is the bass
constexpr int harmonySpan = 4; // sixteenths over which the pitch classes before and after are gathered
constexpr double longQuarters = 1.5;
constexpr int chordNotes = 3;
constexpr double newPitchShare = 0.5;
// Music with notes starting on fewer sixteenths than this (eight measures of quarter notes in 4/4), or on
// fewer than one in this many sixteenths (a measure of 4/4), says too little about its levels.
constexpr std::size_t minimumOnsets = 32;
constexpr std::int64_t sparsestMeasure = 16;

// The measure lengths (in sixteenths) the meters measured have.
constexpr int lengths[] = {6, 8, 12, 16, 18, 24};

// The level of each place (in sixteenths) of a meter's measure, 0 for its start, and the measure's length;
// an empty result for a meter not measured.
std::vector<int> levelsOf(const Meter& meter) {
    struct Shape {
        Meter meter;
        int length;
        std::vector<int> middle; // places of the level below the measure's start, if any
        int beat;
    };
    static const Shape shapes[] = {
        {{2, 4}, 8, {}, 4},     {{3, 4}, 12, {}, 4},   {{4, 4}, 16, {8}, 4},
        {{3, 8}, 6, {}, 2},     {{6, 8}, 12, {}, 6},   {{9, 8}, 18, {}, 6},
        {{12, 8}, 24, {12}, 6}, {{6, 4}, 24, {12}, 4}, {{3, 2}, 24, {8, 16}, 4},
    };
    for (const Shape& shape : shapes) {
        if (shape.meter != meter)
            continue;
        std::vector<int> levels(static_cast<std::size_t>(shape.length));
        for (int place = 0; place < shape.length; ++place) {
            const bool middle =
                std::find(shape.middle.begin(), shape.middle.end(), place) != shape.middle.end();
            levels[static_cast<std::size_t>(place)] = place == 0                ? 0
                                                      : middle                  ? 1
                                                      : place % shape.beat == 0 ? 2
                                                      : place % 2 == 0          ? 3
                                                                                : 4;
        }
        return levels;
    }
    return {};
}

// The log-likelihood of `count` sixteenths of which `hits` have an event, at the chance they have.
double binomialLogLikelihood(double hits, double count) {
    if (hits <= 0 || hits >= count)
        return 0.0;
    const double p = hits / count;
    return hits * std::log(p) + (count - hits) * std::log(1 - p);
}

// The same for levels whose chances must not rise from one level to the next (or fall, `falling` false):
// neighbouring levels that break the order share one chance (pooling adjacent violators).
double orderedLogLikelihood(const std::vector<double>& hits, const std::vector<double>& counts,
                            bool falling) {
    std::vector<std::pair<double, double>> pooled; // hits, count
    for (std::size_t level = 0; level < hits.size(); ++level) {
        if (counts[level] <= 0)
            continue;
        pooled.emplace_back(hits[level], counts[level]);
        while (pooled.size() > 1) {
            const auto& [h1, c1] = pooled[pooled.size() - 2];
            const auto& [h2, c2] = pooled.back();
            const bool broken = falling ? h1 / c1 < h2 / c2 : h1 / c1 > h2 / c2;
            if (!broken)
                break;
            const std::pair<double, double> merged{h1 + h2, c1 + c2};
            pooled.pop_back();
            pooled.back() = merged;
        }
    }
    double total = 0;
    for (const auto& [h, c] : pooled)
        total += binomialLogLikelihood(h, c);
    return total;
}

struct PitchedNote {
    std::int64_t onset; // in sixteenths, or -1 where it does not lie on one
    double start;       // in sixteenths
    double end;
    int pitch;
};

std::vector<PitchedNote> pitchedNotes(const std::vector<PartNotes>& parts, Units unitsPerQuarter) {
    const Units sixteenth = unitsPerQuarter / 4;
    std::vector<PitchedNote> notes;
    forEachPitchedNote(parts, [&](const Note& note) {
        const double start = 4.0 * static_cast<double>(note.on) / static_cast<double>(unitsPerQuarter);
        notes.push_back({note.on % sixteenth == 0 ? note.on / sixteenth : -1, start,
                         start + 4 * note.lengthQuarters, note.pitch});
    });
    return notes;
}

// What happens on each sixteenth of the music, up to its last onset.
std::vector<std::bitset<7>> eventsOf(const std::vector<PitchedNote>& notes, std::int64_t size) {
    const auto at = [](std::int64_t i) { return static_cast<std::size_t>(i); };
    std::vector<std::bitset<7>> events(at(size));
    std::vector<int> starting(at(size), 0);
    std::vector<int> lowest(at(size), 128);
    std::vector<int> heldFrom(at(size) + 1, 0); // differences of the number of notes held across
    for (const PitchedNote& note : notes) {
        const auto firstHeld = static_cast<std::int64_t>(std::floor(note.start)) + 1;
        const auto afterHeld = std::min(size, static_cast<std::int64_t>(std::ceil(note.end)));
        if (firstHeld < afterHeld) {
            ++heldFrom[at(firstHeld)];
            --heldFrom[at(afterHeld)];
        }
        if (note.onset < 0 || note.onset >= size)
            continue;
        ++starting[at(note.onset)];
        lowest[at(note.onset)] = std::min(lowest[at(note.onset)], note.pitch);
        if (note.end - note.start >= 4)
            events[at(note.onset)].set(quarterNote);
        if (note.end - note.start >= 4 * longQuarters)
            events[at(note.onset)].set(longNote);
    }
    int heldNow = 0;
    for (std::int64_t i = 0; i < size; ++i) {
        heldNow += heldFrom[at(i)];
        events[at(i)].set(held, heldNow > 0);
        if (starting[at(i)] == 0)
            continue;
        events[at(i)].set(onset);
        events[at(i)].set(chord, starting[at(i)] >= chordNotes);
        int lowestAround = 128;
        for (std::int64_t j = std::max<std::int64_t>(0, i - bassReach);
             j <= std::min(size - 1, i + bassReach); ++j)
            lowestAround = std::min(lowestAround, lowest[at(j)]);
        events[at(i)].set(bassNote, lowest[at(i)] <= lowestAround);
    }
    // The harmony changes where half the pitch classes sounding over the next quarter note did not sound
    // over the last (and something did); counted one pitch class at a time.
    std::vector<int> fresh(at(size), 0);
    std::vector<int> after(at(size), 0);
    std::vector<int> before(at(size), 0);
    std::vector<int> sounding(at(size) + 1, 0);
    for (int pc = 0; pc < 12; ++pc) {
        std::fill(sounding.begin(), sounding.end(), 0);
        for (const PitchedNote& note : notes) {
            if (note.pitch % 12 != pc)
                continue;
            const auto first = std::min(size, static_cast<std::int64_t>(std::ceil(note.start)));
            const auto last = std::min(size, static_cast<std::int64_t>(std::ceil(note.end)));
            if (first < last) {
                ++sounding[at(first)];
                --sounding[at(last)];
            }
        }
        // Prefix counts of the sixteenths on which the class sounds.
        std::vector<int> soundingBefore(at(size) + 1, 0);
        int now = 0;
        for (std::int64_t i = 0; i < size; ++i) {
            now += sounding[at(i)];
            soundingBefore[at(i + 1)] = soundingBefore[at(i)] + (now > 0 ? 1 : 0);
        }
        const auto over = [&](std::int64_t from, std::int64_t to) {
            from = std::max<std::int64_t>(0, from);
            to = std::min(size, to);
            return from < to && soundingBefore[at(to)] > soundingBefore[at(from)];
        };
        for (std::int64_t i = 0; i < size; ++i) {
            if (starting[at(i)] == 0 || !over(i, i + harmonySpan))
                continue;
            ++after[at(i)];
            if (over(i - harmonySpan, i))
                ++before[at(i)];
            else
                ++fresh[at(i)];
        }
    }
    for (std::int64_t i = 0; i < size; ++i)
        if (starting[at(i)] > 0 && before[at(i)] > 0)
            events[at(i)].set(harmonyChange,
                              static_cast<double>(fresh[at(i)]) >= newPitchShare * std::max(1, after[at(i)]));
    return events;
}

} // namespace

MetricLevels::MetricLevels(const std::vector<PartNotes>& parts, Units unitsPerQuarter) {
    if (unitsPerQuarter % 4 != 0)
        return;
    const std::vector<PitchedNote> notes = pitchedNotes(parts, unitsPerQuarter);
    std::vector<std::int64_t> onsets;
    for (const PitchedNote& note : notes)
        if (note.onset >= 0)
            onsets.push_back(note.onset);
    std::sort(onsets.begin(), onsets.end());
    onsets.erase(std::unique(onsets.begin(), onsets.end()), onsets.end());
    const std::int64_t span = onsets.empty() ? 0 : onsets.back() + 1;
    if (onsets.size() < minimumOnsets || static_cast<std::int64_t>(onsets.size()) * sparsestMeasure < span)
        return;
    sixteenths_ = span;
    events_ = eventsOf(notes, sixteenths_);
    const std::vector<std::bitset<7>>& events = events_;
    for (int length : lengths) {
        Folded folded;
        folded.length = length;
        folded.positions.assign(static_cast<std::size_t>(length), 0.0);
        folded.events.assign(static_cast<std::size_t>(length), {});
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::size_t place = i % static_cast<std::size_t>(length);
            folded.positions[place] += 1;
            for (std::size_t kind = 0; kind < eventKinds; ++kind)
                folded.events[place][kind] += events[i][kind] ? 1 : 0;
        }
        folded_.push_back(std::move(folded));
    }
}

const MetricLevels::Folded& MetricLevels::foldedFor(int length) const {
    return *std::find_if(folded_.begin(), folded_.end(), [&](const Folded& f) { return f.length == length; });
}

double MetricLevels::logLikelihood(const Meter& meter, int phase, bool ordered) const {
    const std::vector<int> levels = levelsOf(meter);
    if (!usable() || levels.empty())
        return 0.0;
    const int length = static_cast<int>(levels.size());
    const Folded& folded = foldedFor(length);
    const std::size_t levelCount = 5;
    std::vector<double> counts(levelCount, 0.0);
    std::vector<std::vector<double>> hits(eventKinds, std::vector<double>(levelCount, 0.0));
    for (int place = 0; place < length; ++place) {
        // The sixteenths at this place of the measure lie at this place of the fold.
        const auto at = static_cast<std::size_t>((place + phase) % length);
        const auto level = static_cast<std::size_t>(levels[static_cast<std::size_t>(place)]);
        counts[level] += folded.positions[at];
        for (std::size_t kind = 0; kind < eventKinds; ++kind)
            hits[kind][level] += folded.events[at][kind];
    }
    double total = 0;
    for (std::size_t kind = 0; kind < eventKinds; ++kind) {
        if (ordered) {
            total += orderedLogLikelihood(hits[kind], counts, fallsWithLevel[kind]);
            continue;
        }
        for (std::size_t level = 0; level < levelCount; ++level)
            total += binomialLogLikelihood(hits[kind][level], counts[level]);
    }
    return total;
}

std::vector<std::int64_t> MetricLevels::measureStarts(const Meter& meter, int phase, double shiftCost) const {
    const std::vector<int> levels = levelsOf(meter);
    if (!usable() || levels.empty())
        return {};
    const auto places = levels.size();
    const Folded& folded = foldedFor(static_cast<int>(places));
    constexpr std::size_t levelCount = 5;
    // The log of the chance of each event happening (and not) on each level, as the measures placed at
    // `phase` have it (half an event added either way, so that none is impossible).
    std::array<double, levelCount> counts{};
    std::array<std::array<double, eventKinds>, levelCount> hits{};
    for (std::size_t place = 0; place < places; ++place) {
        const std::size_t at = (place + static_cast<std::size_t>(phase)) % places;
        const auto level = static_cast<std::size_t>(levels[place]);
        counts[level] += folded.positions[at];
        for (std::size_t kind = 0; kind < eventKinds; ++kind)
            hits[level][kind] += folded.events[at][kind];
    }
    std::array<std::array<std::array<double, 2>, eventKinds>, levelCount> logChance{};
    for (std::size_t level = 0; level < levelCount; ++level)
        for (std::size_t kind = 0; kind < eventKinds; ++kind) {
            const double p = (hits[level][kind] + 0.5) / (counts[level] + 1);
            logChance[level][kind] = {std::log(1 - p), std::log(p)};
        }
    const auto logLikelihoodAt = [&](std::size_t i, std::size_t place) {
        const auto level = static_cast<std::size_t>(levels[place]);
        double total = 0;
        for (std::size_t kind = 0; kind < eventKinds; ++kind)
            total += logChance[level][kind][events_[i][kind] ? 1 : 0];
        return total;
    };
    // The likeliest place of each sixteenth in its measure (Viterbi): the place after the last one's, or,
    // after the end of a beat, the start of another beat at the cost of a shift.
    const auto beatStart = [&](std::size_t place) { return levels[place] <= 2; };
    constexpr double impossible = -1e300;
    const std::size_t size = events_.size();
    std::vector<double> score(places, impossible);
    const std::size_t first = (places - static_cast<std::size_t>(phase) % places) % places;
    score[first] = logLikelihoodAt(0, first);
    std::vector<bool> shifted(size * places, false); // whether the place of sixteenth i came by a shift
    std::vector<std::size_t> shiftedFrom(size, 0);
    std::vector<double> next(places);
    for (std::size_t i = 1; i < size; ++i) {
        double beatEnd = impossible;
        for (std::size_t q = 0; q < places; ++q)
            if (beatStart((q + 1) % places) && score[q] > beatEnd) {
                beatEnd = score[q];
                shiftedFrom[i] = q;
            }
        for (std::size_t q = 0; q < places; ++q) {
            next[q] = score[(q + places - 1) % places];
            if (beatStart(q) && beatEnd - shiftCost > next[q]) {
                next[q] = beatEnd - shiftCost;
                shifted[i * places + q] = true;
            }
            next[q] += logLikelihoodAt(i, q);
        }
        std::swap(score, next);
    }
    auto place = static_cast<std::size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    std::vector<std::int64_t> starts;
    for (std::size_t i = size; i-- > 0;) {
        if (place == 0)
            starts.push_back(static_cast<std::int64_t>(i));
        if (i > 0)
            place = shifted[i * places + place] ? shiftedFrom[i] : (place + places - 1) % places;
    }
    std::reverse(starts.begin(), starts.end());
    return starts;
}

} // namespace plim
