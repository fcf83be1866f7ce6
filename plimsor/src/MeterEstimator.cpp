#include "MeterEstimator.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace plim {

namespace {

// Measure lengths tried, in eighth notes, with how much more likely than not each is to begin with.
struct LengthCandidate {
    int eighths;
    double prior;
};
const LengthCandidate lengthCandidates[] = {{4, 0.92}, {6, 0.96}, {8, 1.0}, {10, 0.8}, {12, 0.85}};
// An upbeat is less likely than a piece starting on a downbeat.
constexpr double upbeatPrior = 0.93;
// Quarter notes per minute from which four quarter notes to the measure are written as 2/2.
constexpr double allaBreveBpm = 160;

// Weights of the accent a note gives its eighth-note position.
constexpr double bassAccent = 2.0; // the lowest pitched note there, below G3
constexpr int highestBass = 55;
constexpr double kickAccent = 2.0;   // bass drum
constexpr double cymbalAccent = 3.0; // crash, splash and Chinese cymbals
constexpr int kickDrums[] = {35, 36};
constexpr int cymbals[] = {49, 52, 55, 57};

double drumAccent(int pitch) {
    if (std::find(std::begin(kickDrums), std::end(kickDrums), pitch) != std::end(kickDrums))
        return kickAccent;
    if (std::find(std::begin(cymbals), std::end(cymbals), pitch) != std::end(cymbals))
        return cymbalAccent;
    return 0.0;
}

// Accent per eighth-note position: each pitched note adds 1 plus the log of its written length, and more
// in the bass; bass drums and cymbals add their own.
std::vector<double> accents(const std::vector<PartNotes>& parts, const Articulation& articulation,
                            Units eighth) {
    std::map<Units, double> byPosition;
    std::map<Units, int> lowest;
    for (const PartNotes& part : parts)
        for (const Note& note : part.notes)
            if (!part.info.drums && !note.grace && note.on % eighth == 0) {
                auto [it, added] = lowest.emplace(note.on / eighth, note.pitch);
                if (!added)
                    it->second = std::min(it->second, note.pitch);
            }
    for (const PartNotes& part : parts)
        for (const Note& note : part.notes) {
            if (note.grace || note.on % eighth != 0)
                continue;
            const Units position = note.on / eighth;
            double& accent = byPosition[position];
            if (part.info.drums) {
                accent += drumAccent(note.pitch);
                continue;
            }
            accent += 1 + std::log2(1 + note.lengthQuarters / articulation.high);
            if (note.pitch == lowest[position] && note.pitch < highestBass)
                accent += bassAccent;
        }
    if (byPosition.empty())
        return {};
    std::vector<double> result(static_cast<std::size_t>(byPosition.rbegin()->first + 1), 0.0);
    for (const auto& [position, accent] : byPosition)
        result[static_cast<std::size_t>(position)] = accent;
    return result;
}

double meanAt(const std::vector<double>& accent, std::size_t first, std::size_t step) {
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = first; i < accent.size(); i += step, ++count)
        sum += accent[i];
    return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

// Simple or compound time for a measure of `eighths` eighth notes, from the accents inside it.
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
        return at(3) + at(9) > at(4) + at(8) ? Meter{12, 8} : Meter{6, 4};
    }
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
    const Units eighth = unitsPerQuarter / 2;
    const std::vector<double> accent = accents(parts, articulation, eighth);
    const double overall = meanAt(accent, 0, 1);
    if (overall <= 0)
        return MeterMap(unitsPerQuarter, {}, 0);
    int bestLength = 8;
    std::size_t bestUpbeat = 0;
    double bestScore = 0;
    for (const LengthCandidate& candidate : lengthCandidates) {
        for (int shift = 0; shift < candidate.eighths; ++shift) {
            const double prior = candidate.prior * (shift == 0 ? 1.0 : upbeatPrior);
            const double score =
                prior * meanAt(accent, static_cast<std::size_t>(shift), candidate.eighths) / overall;
            if (score > bestScore) {
                bestScore = score;
                bestLength = candidate.eighths;
                bestUpbeat = static_cast<std::size_t>(shift);
            }
        }
    }
    const Meter meter = meterFor(bestLength, accent, bestUpbeat, quarterBpm);
    return MeterMap(unitsPerQuarter, {{0, meter}}, static_cast<Units>(bestUpbeat) * eighth);
}

} // namespace plim
