#include "MeterEstimator.h"

#include "MetricLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace plim {

namespace {

// Measure lengths tried, in eighth notes, with how much more likely than not each is to begin with.
struct LengthCandidate {
    int eighths;
    double prior;
};
const LengthCandidate lengthCandidates[] = {{4, 0.92}, {6, 0.96}, {8, 1.0}, {10, 0.8}, {12, 0.85}};
// An upbeat is less likely than a piece starting on a downbeat, and a long one less likely than a short
// one: the prior falls by this much from an upbeat of an eighth to one of a whole measure.
constexpr double upbeatPrior = 0.93;
constexpr double longUpbeatCost = 0.2;
// A piece's last note usually sounds into the second half of its measure (to the bar line, or to where
// the measure the upbeat began ends): measures in which it stops in the first half are this much less
// likely.
constexpr double earlyEndFactor = 0.94;
// Quarter notes per minute from which four quarter notes to the measure are written as 2/2.
constexpr double allaBreveBpm = 160;

// Weights of the accent a note gives its eighth-note position.
constexpr double bassAccent = 2.0; // the lowest pitched note there, below G3
constexpr int highestBass = 55;
constexpr double kickAccent = 2.0;   // bass drum
constexpr double cymbalAccent = 3.0; // crash, splash and Chinese cymbals
constexpr int kickDrums[] = {35, 36};
constexpr int cymbals[] = {49, 52, 55, 57};
// Snare drums and hand claps play the backbeat, on later beats of the measure and seldom on its first. All
// of them on the backbeat makes a measure start this much more likely, in the exponent, and all of them
// on the downbeat about as much less likely.
constexpr int backbeatDrums[] = {38, 39, 40};
constexpr double backbeatWeight = 1.0;

template <std::size_t N> bool isOneOf(int pitch, const int (&drums)[N]) {
    return std::find(std::begin(drums), std::end(drums), pitch) != std::end(drums);
}

double drumAccent(int pitch) {
    if (isOneOf(pitch, kickDrums))
        return kickAccent;
    if (isOneOf(pitch, cymbals))
        return cymbalAccent;
    return 0.0;
}

// Per eighth-note position: the accent of what starts there, and the backbeat drums played there.
struct Accents {
    std::vector<double> strength;
    std::vector<double> backbeat;
};

// The eighth notes of the music: `length` grid units each, the first `phase` units into the piece.
struct Eighths {
    Units length;
    Units phase;
    bool holds(Units on) const { return on >= phase && (on - phase) % length == 0; }
    Units index(Units on) const { return (on - phase) / length; }
};

// Where the music's eighth notes lie against the grid's: at the offset within an eighth where the most
// notes start, when at least twice as many start there as on the grid's own eighths (music that starts
// with an upbeat of a sixteenth), else on the grid's eighths.
Eighths eighthsOf(const std::vector<PartNotes>& parts, Units eighth) {
    std::vector<int> starts(static_cast<std::size_t>(eighth), 0);
    for (const PartNotes& part : parts)
        for (const Note& note : part.notes)
            if (!note.grace)
                ++starts[static_cast<std::size_t>(note.on % eighth)];
    const auto most = std::max_element(starts.begin(), starts.end());
    const bool moved = *most >= 2 * starts.front();
    return {eighth, moved ? static_cast<Units>(most - starts.begin()) : 0};
}

// The lowest pitched note (drums aside) at each eighth-note position.
std::map<Units, int> lowestPitches(const std::vector<PartNotes>& parts, const Eighths& eighths) {
    std::map<Units, int> lowest;
    for (const PartNotes& part : parts)
        for (const Note& note : part.notes)
            if (!part.info.drums && !note.grace && eighths.holds(note.on)) {
                auto [it, added] = lowest.emplace(eighths.index(note.on), note.pitch);
                if (!added)
                    it->second = std::min(it->second, note.pitch);
            }
    return lowest;
}

std::vector<double> byIndex(const std::map<Units, double>& values, std::size_t size) {
    std::vector<double> result(size, 0.0);
    for (const auto& [position, value] : values)
        result[static_cast<std::size_t>(position)] = value;
    return result;
}

// 1 plus the log of the note's written length, and more for the lowest note of its position in the bass.
double pitchedAccent(const Note& note, int lowestThere, const Articulation& articulation) {
    const double bass = note.pitch == lowestThere && note.pitch < highestBass ? bassAccent : 0.0;
    return 1 + std::log2(1 + note.lengthQuarters / articulation.high) + bass;
}

// Pitched notes, bass drums and cymbals add to the accent of their position; snare drums and hand claps
// count as backbeat.
Accents accents(const std::vector<PartNotes>& parts, const Articulation& articulation,
                const Eighths& eighths) {
    const std::map<Units, int> lowest = lowestPitches(parts, eighths);
    std::map<Units, double> strength;
    std::map<Units, double> backbeat;
    for (const PartNotes& part : parts)
        for (const Note& note : part.notes) {
            if (note.grace || !eighths.holds(note.on))
                continue;
            const Units position = eighths.index(note.on);
            if (part.info.drums && isOneOf(note.pitch, backbeatDrums))
                backbeat[position] += 1;
            else if (part.info.drums)
                strength[position] += drumAccent(note.pitch);
            else
                strength[position] += pitchedAccent(note, lowest.at(position), articulation);
        }
    Units size = 0;
    for (const auto* values : {&strength, &backbeat})
        if (!values->empty())
            size = std::max(size, values->rbegin()->first + 1);
    return {byIndex(strength, static_cast<std::size_t>(size)),
            byIndex(backbeat, static_cast<std::size_t>(size))};
}

double meanAt(const std::vector<double>& accent, std::size_t first, std::size_t step) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = first; i < accent.size(); i += step, ++count)
        sum += accent[i];
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

// The share of all that `values` holds at `first` and every `step` positions after.
double shareAt(const std::vector<double>& values, std::size_t first, std::size_t step) {
    double part = 0;
    for (std::size_t i = first; i < values.size(); i += step)
        part += values[i];
    return part / std::accumulate(values.begin(), values.end(), 0.0);
}

double upbeatFactor(int shift, int eighths) {
    return shift == 0 ? 1.0 : upbeatPrior - longUpbeatCost * shift / eighths;
}

// Where snare drums and claps may play the backbeat in a measure of `eighths` eighth notes (eighths from
// the downbeat): on its even-numbered beats (2 and 4 of four), on 2 and 3 of three, or in half time on the
// middle of the measure.
std::vector<std::vector<int>> backbeats(int eighths) {
    switch (eighths) {
    case 4:
        return {{2}};
    case 6:
        return {{2, 4}, {3}};
    case 8:
        return {{2, 6}, {4}};
    case 10:
        return {{2, 6}};
    default:
        return {{2, 6, 10}, {3, 9}, {6}};
    }
}

// How well the backbeat drums fit measures of `eighths` eighth notes starting at eighth `shift`, for the
// backbeat they fit best: by how much more of them each of its beats holds than the downbeat, times the
// number of its beats (so that a backbeat on 2 and 4 of 4/4 fits as well as one on 2 of 2/4). `shares`
// holds the share of them at each eighth of such measures starting at 0.
double backbeatFit(const std::vector<double>& shares, int shift, int eighths) {
    auto share = [&](int offset) { return shares[static_cast<std::size_t>((shift + offset) % eighths)]; };
    double best = -std::numeric_limits<double>::infinity();
    for (const std::vector<int>& on : backbeats(eighths)) {
        double weakest = 1;
        for (int offset : on)
            weakest = std::min(weakest, share(offset));
        best = std::max(best, static_cast<double>(on.size()) * (weakest - share(0)));
    }
    return best;
}

// For each upbeat of measures of `eighths` eighth notes, how much likelier the backbeat drums make it
// (all 1 where none play; as likely as any other where they play on every beat alike).
std::vector<double> backbeatFactors(const std::vector<double>& backbeat, int eighths) {
    const auto length = static_cast<std::size_t>(eighths);
    std::vector<double> factors(length, 1.0);
    if (std::all_of(backbeat.begin(), backbeat.end(), [](double count) { return count <= 0; }))
        return factors;
    std::vector<double> shares;
    for (std::size_t offset = 0; offset < length; ++offset)
        shares.push_back(shareAt(backbeat, offset, length));
    for (int shift = 0; shift < eighths; ++shift)
        factors[static_cast<std::size_t>(shift)] =
            std::exp(backbeatWeight * backbeatFit(shares, shift, eighths));
    return factors;
}

// Where the music ends, in eighth notes from the first of them: the latest end of a note, each note's
// played length taken back to its written length by the file's articulation.
double musicEnd(const std::vector<PartNotes>& parts, const Articulation& articulation,
                const Eighths& eighths) {
    double end = 0;
    for (const PartNotes& part : parts)
        for (const Note& note : part.notes)
            if (!note.grace)
                end = std::max(end, static_cast<double>(note.on - eighths.phase) /
                                            static_cast<double>(eighths.length) +
                                        2 * note.lengthQuarters / articulation.high);
    return std::round(end);
}

// 1 for measures of `eighths` eighth notes starting at eighth `shift` in which music ending at eighth
// `end` stops in the second half of its measure, else the factor for an early end.
double endFactor(double end, int shift, int eighths) {
    const double gap = std::fmod(std::fmod(shift - end, eighths) + eighths, eighths);
    return 2 * gap <= eighths ? 1.0 : earlyEndFactor;
}

// How likely measures of the candidate's length are to start at eighth `shift` and every measure after,
// up to a factor common to all candidates: the priors of the length and the upbeat, times how much
// stronger than average the accents at the measure starts are.
double downbeatScore(const std::vector<double>& accent, const LengthCandidate& candidate, int shift) {
    const auto eighths = static_cast<std::size_t>(candidate.eighths);
    return candidate.prior * upbeatFactor(shift, candidate.eighths) *
           meanAt(accent, static_cast<std::size_t>(shift), eighths) / meanAt(accent, 0, 1);
}

// Simple or compound time for a measure of `eighths` eighth notes, and two or three beats to a measure of
// six quarter notes, from the accents inside it.
Meter meterFor(int eighths, const std::vector<double>& accent, std::size_t upbeat, double quarterBpm) {
    auto at = [&](int offset) { return meanAt(accent, upbeat + static_cast<std::size_t>(offset), eighths); };
    switch (eighths) {
    case 4:
        return {2, 4};
    case 6:
        return at(3) > 0.5 * (at(2) + at(4)) ? Meter{6, 8} : Meter{3, 4};
    case 8:
        return quarterBpm >= allaBreveBpm ? Meter{2, 2} : Meter{4, 4};
    case 10:
        return {5, 4};
    default:
        if (at(3) + at(9) > at(4) + at(8))
            return {12, 8};
        return at(6) > 0.5 * (at(4) + at(8)) ? Meter{6, 4} : Meter{3, 2};
    }
}

// The metric levels' view (MetricLevels). Their likelihoods are compared per quarter note of music, so
// that a long piece needs the same evidence a quarter note as a short one.

// A meter placed `phase` sixteenths into the piece.
struct Placed {
    Meter meter;
    int phase = 0;
};

int sixteenthsOf(const Meter& meter) {
    return 16 * meter.numerator / meter.denominator;
}

// The measures the levels weigh first: two or three quarter notes, two dotted quarters. A measure that
// starts `phase` sixteenths in is less likely the longer that upbeat is (in nats: 5, and up to 10 more
// for an upbeat of a whole measure).
const Meter levelBases[] = {{2, 4}, {3, 4}, {6, 8}};
constexpr double upbeatCost = 5;
constexpr double longUpbeatLevelCost = 10;
// A measure of 6/8 must explain each quarter note of the music better than two of 3/8 by this much (nats).
constexpr double dottedHalfGain = 0.015;
// A longer measure that holds one of the measures found two or three times (4/4 or 3/2 from 2/4, 6/4 from
// 3/4, 12/8 from 6/8, 9/8 from 3/8) must explain each quarter note better by this much (nats).
struct Extension {
    Meter from;
    Meter to;
    double gain;
};
const Extension extensions[] = {{{2, 4}, {4, 4}, 0.008},
                                {{2, 4}, {3, 2}, 0.1},
                                {{3, 4}, {6, 4}, 0.1},
                                {{6, 8}, {12, 8}, 0.1},
                                {{3, 8}, {9, 8}, 0.05}};
// What each meter's extra level must gain, to weigh meters with more levels against those with fewer.
double levelCost(const Meter& meter) {
    if (meter == Meter{6, 8})
        return dottedHalfGain;
    if (meter == Meter{12, 8})
        return dottedHalfGain + 0.1;
    for (const Extension& extension : extensions)
        if (extension.to == meter)
            return extension.gain;
    return 0.0;
}

// The measure and phase the metric levels alone choose: the likeliest of the basic measures (ordered
// levels, with the cost of an upbeat), 6/8 halved into 3/8 where its half measures explain little, then
// extended to a longer measure while that explains enough more.
Placed chooseByLevels(const MetricLevels& levels) {
    const double quarters = levels.quarters();
    const auto ordered = [&](const Meter& meter, int phase) {
        const double upbeat =
            phase == 0 ? 0.0 : upbeatCost + longUpbeatLevelCost * phase / sixteenthsOf(meter);
        return levels.logLikelihood(meter, phase, true) - upbeat;
    };
    const auto free = [&](const Meter& meter, int phase) {
        return levels.logLikelihood(meter, phase, false);
    };
    Placed best{levelBases[0], 0};
    double bestScore = ordered(best.meter, 0);
    for (const Meter& meter : levelBases)
        for (int phase = 0; phase < sixteenthsOf(meter); ++phase)
            if (const double score = ordered(meter, phase); score > bestScore) {
                bestScore = score;
                best = {meter, phase};
            }
    if (best.meter == Meter{6, 8} &&
        (free(best.meter, best.phase) - free({3, 8}, best.phase % 6)) / quarters < dottedHalfGain)
        best = {{3, 8}, best.phase % 6};
    for (;;) {
        double bestMargin = 0;
        Placed extended = best;
        for (const Extension& extension : extensions) {
            if (extension.from != best.meter)
                continue;
            const int length = sixteenthsOf(extension.to);
            double freeBest = -1e300;
            int phase = best.phase;
            for (int p = best.phase; p < length; p += sixteenthsOf(best.meter)) {
                freeBest = std::max(freeBest, free(extension.to, p));
                if (ordered(extension.to, p) > ordered(extension.to, phase))
                    phase = p;
            }
            const double margin = (freeBest - free(best.meter, best.phase)) / quarters - extension.gain;
            if (margin > bestMargin) {
                bestMargin = margin;
                extended = {extension.to, phase};
            }
        }
        if (bestMargin <= 0)
            return best;
        best = extended;
    }
}

// Duple, triple or compound time, with the beats grouped in twos, threes or nines.
enum class Family { duple, triple, compound, compoundTriple, halfTriple, other };

Family familyOf(const Meter& meter) {
    if (meter == Meter{2, 4} || meter == Meter{4, 4} || meter == Meter{2, 2})
        return Family::duple;
    if (meter == Meter{3, 4} || meter == Meter{6, 4})
        return Family::triple;
    if (meter == Meter{3, 8} || meter == Meter{6, 8} || meter == Meter{12, 8})
        return Family::compound;
    if (meter == Meter{9, 8})
        return Family::compoundTriple;
    if (meter == Meter{3, 2})
        return Family::halfTriple;
    return Family::other;
}

// The levels' choice replaces the accents' where it explains each quarter note better by this much (nats),
// its extra levels' costs counted.
constexpr double mendingGain = 0.005;
// Half-measure levels that explain less than this much a quarter note (nats) are not a measure's: 4/4 is
// written 2/4, and 6/4 3/4.
struct Halving {
    Meter from;
    Meter to;
    double gain;
};
const Halving halvings[] = {{{4, 4}, {2, 4}, 0.001}, {{6, 4}, {3, 4}, 0.03}};

// The accents' choice, mended where the metric levels tell more: duple measures where the levels find the
// music in three or in compound time, compound measures where they find it in three (3/4, 6/4) or in
// 9/8 (each when the levels' choice explains the music better by enough); else 4/4 and 6/4 whose half
// measures differ too little.
Placed mendByLevels(const MetricLevels& levels, const Placed& accents) {
    const double quarters = levels.quarters();
    const auto free = [&](const Placed& p) { return levels.logLikelihood(p.meter, p.phase, false); };
    const Placed chosen = chooseByLevels(levels);
    const Family from = familyOf(accents.meter);
    const Family to = familyOf(chosen.meter);
    const bool mendable =
        (from == Family::duple && (to == Family::triple || to == Family::compound)) ||
        (from == Family::compound && (to == Family::triple || to == Family::compoundTriple));
    if (mendable &&
        (free(chosen) - free(accents)) / quarters - levelCost(chosen.meter) + levelCost(accents.meter) >
            mendingGain)
        return chosen;
    for (const Halving& halving : halvings) {
        const Placed half{halving.to, accents.phase % sixteenthsOf(halving.to)};
        if (accents.meter == halving.from && (free(accents) - free(half)) / quarters < halving.gain)
            return half;
    }
    return accents;
}

// A measure may end a beat or more early or late where the music's levels show it, at this cost (nats).
constexpr double shiftCost = 25;

// The measures of `placed` as the levels follow them: a measure that ends a beat or more early or late is
// written in the meter of its own length, and the next in `placed`'s meter again.
MeterMap followedMeasures(const MetricLevels& levels, const Placed& placed, Units unitsPerQuarter) {
    const Units sixteenth = unitsPerQuarter / 4;
    const std::vector<std::int64_t> starts = levels.measureStarts(placed.meter, placed.phase, shiftCost);
    if (starts.empty() || starts.front() >= sixteenthsOf(placed.meter))
        return MeterMap(unitsPerQuarter, {{0, placed.meter}}, placed.phase * sixteenth);
    const int unit = 16 / placed.meter.denominator;
    std::vector<MeterMap::Change> changes{{0, placed.meter}};
    for (std::size_t m = 0; m + 1 < starts.size(); ++m) {
        const auto own = static_cast<int>(starts[m + 1] - starts[m]);
        const Meter meter = own == sixteenthsOf(placed.meter) ? placed.meter
                            : own % unit == 0                 ? Meter{own / unit, placed.meter.denominator}
                                                              : Meter{own / 4, 4};
        if (changes.back().meter != meter)
            changes.push_back({static_cast<Units>(starts[m]) * sixteenth, meter});
    }
    if (changes.back().meter != placed.meter)
        changes.push_back({static_cast<Units>(starts.back()) * sixteenth, placed.meter});
    return MeterMap(unitsPerQuarter, changes, static_cast<Units>(starts.front()) * sixteenth);
}

} // namespace

MeterMap meterFromEvents(const Performance& performance, Units unitsPerQuarter) {
    std::vector<MeterMap::Change> changes;
    for (const TimeSignatureEvent& event : performance.timeSignatures) {
        const Units position = ticksToUnits(event.tick, performance.ticksPerQuarter, unitsPerQuarter);
        const Meter meter{event.numerator, event.denominator};
        if (!changes.empty() && changes.back().position == position)
            changes.back().meter = meter;
        else if (changes.empty() || changes.back().meter != meter)
            changes.push_back({position, meter});
    }
    MeterMap plain(unitsPerQuarter, changes, 0);
    const auto& c = plain.changes();
    if (c.size() >= 2 && c[1].position == plain.measureLength(c[0].meter) &&
        c[1].position < plain.measureLength(c[1].meter)) {
        std::vector<MeterMap::Change> rest(c.begin() + 1, c.end());
        rest.front().position = 0;
        return MeterMap(unitsPerQuarter, rest, c[1].position);
    }
    return plain;
}

MeterMap estimateMeter(const std::vector<PartNotes>& parts, const Articulation& articulation,
                       double quarterBpm, Units unitsPerQuarter) {
    const Eighths eighths = eighthsOf(parts, unitsPerQuarter / 2);
    const Accents accent = accents(parts, articulation, eighths);
    if (meanAt(accent.strength, 0, 1) <= 0)
        return MeterMap(unitsPerQuarter, {}, 0);
    const double end = musicEnd(parts, articulation, eighths);
    int bestLength = 8;
    int bestUpbeat = 0;
    double bestScore = 0;
    for (const LengthCandidate& candidate : lengthCandidates) {
        const std::vector<double> backbeat = backbeatFactors(accent.backbeat, candidate.eighths);
        for (int shift = 0; shift < candidate.eighths; ++shift) {
            const double score = downbeatScore(accent.strength, candidate, shift) *
                                 backbeat[static_cast<std::size_t>(shift)] *
                                 endFactor(end, shift, candidate.eighths);
            if (score > bestScore) {
                bestScore = score;
                bestLength = candidate.eighths;
                bestUpbeat = shift;
            }
        }
    }
    const Meter meter =
        meterFor(bestLength, accent.strength, static_cast<std::size_t>(bestUpbeat), quarterBpm);
    const Units upbeat = eighths.phase + bestUpbeat * eighths.length;
    // The levels hear pitched notes only: music with drums keeps the measures their backbeat places.
    const bool drums =
        std::any_of(parts.begin(), parts.end(), [](const PartNotes& p) { return p.info.drums; });
    const Units sixteenth = unitsPerQuarter / 4;
    if (drums || upbeat % sixteenth != 0 || meter == Meter{2, 2} || familyOf(meter) == Family::other)
        return MeterMap(unitsPerQuarter, {{0, meter}}, upbeat);
    const MetricLevels levels(parts, unitsPerQuarter);
    if (!levels.usable())
        return MeterMap(unitsPerQuarter, {{0, meter}}, upbeat);
    const Placed mended = mendByLevels(levels, {meter, static_cast<int>(upbeat / sixteenth)});
    return followedMeasures(levels, mended, unitsPerQuarter);
}

} // namespace plim
