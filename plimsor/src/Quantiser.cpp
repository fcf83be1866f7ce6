#include "Quantiser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace plim {

namespace {

// Spread of played onsets around their written place, in quarter notes.
constexpr double timingSpread = 0.05;
// Extra cost of dividing a beat in three.
constexpr double tripletCost = 3.0;
// Notes whose onsets lie closer than this (in quarter notes) were played as one chord.
constexpr double together = 0.01;
// The chance of a chord is taken as at least this.
constexpr double minChordShare = 0.01;

// Share of notes that begin before the note before them is half over: about the share of chords.
double chordShare(const PartNotes& part) {
    std::size_t overlapping = 0;
    std::size_t count = 0;
    const Note* previous = nullptr;
    for (const Note& note : part.notes) {
        if (note.grace)
            continue;
        if (previous != nullptr && note.onQuarters < previous->onQuarters + 0.5 * previous->lengthQuarters)
            ++overlapping;
        previous = &note;
        ++count;
    }
    return count < 2 ? 1.0 : static_cast<double>(overlapping) / static_cast<double>(count - 1);
}

} // namespace

Quantiser::Quantiser(const TimeGrid& grid) : grid_(grid) {}

Quantiser::Placement Quantiser::place(const PartNotes& part, const std::vector<std::size_t>& members,
                                      double beat, int division, double chordCost) const {
    const double d = division;
    Placement placement{TimeGrid::isTriplet(division) ? tripletCost : 0.0, {}};
    for (std::size_t i : members) {
        const Note& note = part.notes[i];
        double bestError = std::numeric_limits<double>::infinity();
        double bestStep = 0;
        for (double onset : {note.onQuarters, note.leadInQuarters}) {
            const double offset = onset - beat;
            const double step = std::round(offset * d);
            const double error = std::fabs(offset - step / d);
            if (error < bestError) {
                bestError = error;
                bestStep = step;
            }
        }
        const double z = bestError / timingSpread;
        placement.cost += 0.5 * z * z + std::log(d);
        placement.steps.push_back(bestStep);
    }
    for (std::size_t a = 0; a < members.size(); ++a)
        for (std::size_t b = a + 1; b < members.size(); ++b)
            if (placement.steps[a] == placement.steps[b] &&
                std::fabs(part.notes[members[a]].onQuarters - part.notes[members[b]].onQuarters) > together) {
                placement.cost += chordCost;
                break;
            }
    return placement;
}

void Quantiser::quantiseOnsets(PartNotes& part) const {
    const double chordCost = -std::log(std::max(minChordShare, chordShare(part)));
    // Onsets a little before a beat belong to it: half the finest step.
    const double lead = 0.5 / grid_.finestDivision();
    std::map<long long, std::vector<std::size_t>> beats;
    for (std::size_t i = 0; i < part.notes.size(); ++i)
        if (!part.notes[i].grace)
            beats[static_cast<long long>(std::floor(part.notes[i].leadInQuarters + lead))].push_back(i);

    const Units perQuarter = grid_.unitsPerQuarter();
    for (const auto& [beat, members] : beats) {
        Placement best{std::numeric_limits<double>::infinity(), {}};
        int division = 1;
        for (int d : grid_.divisions()) {
            Placement candidate = place(part, members, static_cast<double>(beat), d, chordCost);
            if (candidate.cost < best.cost) {
                best = std::move(candidate);
                division = d;
            }
        }
        for (std::size_t k = 0; k < members.size(); ++k) {
            const auto step = static_cast<Units>(best.steps[k]);
            part.notes[members[k]].on =
                std::max<Units>(0, beat * perQuarter + step * (perQuarter / division));
        }
    }
}

} // namespace plim
