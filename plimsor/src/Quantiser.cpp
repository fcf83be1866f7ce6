#include "Quantiser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace plim {

namespace {

// Spread of played onsets around their written place, in quarter notes, and that of a file whose onsets
// lie exactly on the grid: such a file's onsets nearer a triplet point than a plain one are triplets.
constexpr double playedSpread = 0.05;
constexpr double exactSpread = 0.01;
// A file is exact when this share of its onsets lie on one offset from the grid of 48ths of a quarter note
// (sixteenths and sixteenth triplets), give or take a tick, and a 48th holds enough ticks that played
// onsets would spread over many offsets.
constexpr double exactShare = 0.8;
constexpr int exactGrid = 48;
constexpr double minTicksPerGridStep = 8;
// Extra cost of dividing a beat in three at first; then, for a second look, the log of how much rarer than
// plain divisions the part's first look found triplets (among the beats with notes off the beat), no more
// than at first and no less than nothing: a part that plays triplets often gets them more easily.
constexpr double tripletCost = 3.0;
// Extra cost of starting a note this long (quarter notes) or longer on a point of the beat that
// neither sixteenths nor sixteenth triplets divide.
constexpr double longNote = 0.5;
constexpr double fineLongNoteCost = 3.0;
// Notes whose onsets lie closer than this (in quarter notes) were played as one chord.
constexpr double together = 0.01;
// A whole file's onsets are moved when that fits them to the grid this much better, by at least this
// much (quarter notes), looking in steps of an eighth divided by this number, with this spread.
constexpr double clearlyBetter = 1.25;
constexpr double minOffset = 0.03;
constexpr int offsetSteps = 12;
constexpr double offsetSpread = 0.02;
// The chance of a chord is taken as at least this.
constexpr double minChordShare = 0.01;

// How coarse a grid point is: the power of two its step number holds at most, more for the beat itself.
int coarseness(double step, int division) {
    const auto k = static_cast<long long>(step);
    if (k % division == 0)
        return 64;
    int level = 0;
    for (long long m = k; m % 2 == 0; m /= 2)
        ++level;
    return level;
}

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

// The onsets of one part, beat by beat, with the grid position each note has so far.
class Quantiser::Beats {
public:
    Beats(PartNotes& part, const TimeGrid& grid) : part_(part), perQuarter_(grid.unitsPerQuarter()) {
        // Onsets a little before a beat belong to it: half the finest step.
        const double lead = 0.5 / grid.finestDivision();
        for (std::size_t i = 0; i < part.notes.size(); ++i)
            if (!part.notes[i].grace)
                beats_[static_cast<long long>(std::floor(part.notes[i].leadInQuarters + lead))].push_back(i);
    }

    const std::map<long long, std::vector<std::size_t>>& beats() const { return beats_; }
    const Note& note(std::size_t i) const { return part_.notes[i]; }

    void place(std::size_t i, Units position) {
        auto& here = byPosition_[part_.notes[i].on];
        here.erase(std::remove(here.begin(), here.end(), i), here.end());
        part_.notes[i].on = position;
        byPosition_[position].push_back(i);
    }

    // Whether a note played apart from note `i` (not in `members`) already sits at `position`.
    bool taken(Units position, std::size_t i, const std::vector<std::size_t>& members) const {
        const auto found = byPosition_.find(position);
        if (found == byPosition_.end())
            return false;
        for (std::size_t other : found->second)
            if (std::find(members.begin(), members.end(), other) == members.end() &&
                std::fabs(part_.notes[other].onQuarters - part_.notes[i].onQuarters) > together)
                return true;
        return false;
    }

    Units perQuarter() const { return perQuarter_; }

private:
    PartNotes& part_;
    Units perQuarter_;
    std::map<long long, std::vector<std::size_t>> beats_;
    std::map<Units, std::vector<std::size_t>> byPosition_;
};

Quantiser::Quantiser(const TimeGrid& grid, double spread) : grid_(grid), spread_(spread) {}

double Quantiser::findSpread(const std::vector<PartNotes>& parts, int ticksPerQuarter) {
    const double ticksPerStep = static_cast<double>(ticksPerQuarter) / exactGrid;
    if (ticksPerStep < minTicksPerGridStep)
        return playedSpread;
    // Onsets counted by their offset from the grid, in ticks.
    const auto offsets = static_cast<std::size_t>(std::ceil(ticksPerStep));
    std::vector<std::size_t> count(offsets, 0);
    std::size_t total = 0;
    for (const PartNotes& part : parts)
        for (const Note& note : part.notes)
            if (!note.grace) {
                const double step = note.onQuarters * exactGrid;
                const auto tick = static_cast<std::size_t>((step - std::floor(step)) * ticksPerStep);
                ++count[std::min(tick, offsets - 1)];
                ++total;
            }
    std::size_t most = 0;
    for (std::size_t k = 0; k < offsets; ++k)
        most = std::max(most, count[(k + offsets - 1) % offsets] + count[k] + count[(k + 1) % offsets]);
    return total > 0 && static_cast<double>(most) >= exactShare * static_cast<double>(total) ? exactSpread
                                                                                             : playedSpread;
}

double Quantiser::findOffset(const std::vector<PartNotes>& parts) {
    auto fit = [&](double offset) {
        double sum = 0;
        for (const PartNotes& part : parts)
            for (const Note& note : part.notes)
                for (double grid : {0.25, 1.0 / 6}) {
                    const double at = (note.onQuarters - offset) / grid;
                    const double distance = (at - std::round(at)) * grid / offsetSpread;
                    sum += std::exp(-0.5 * distance * distance);
                }
        return sum;
    };
    const double unshifted = fit(0.0);
    double best = 0.0;
    double bestFit = unshifted;
    for (int step = -offsetSteps; step < offsetSteps; ++step) {
        const double offset = step * 0.125 / offsetSteps;
        const double f = fit(offset);
        if (f > bestFit) {
            best = offset;
            bestFit = f;
        }
    }
    return std::fabs(best) >= minOffset && bestFit >= clearlyBetter * unshifted ? best : 0.0;
}

void Quantiser::shift(std::vector<PartNotes>& parts, double offset) {
    for (PartNotes& part : parts)
        for (Note& note : part.notes) {
            note.onQuarters -= offset;
            note.leadInQuarters -= offset;
        }
}

Quantiser::Placement Quantiser::place(const Beats& beats, const std::vector<std::size_t>& members,
                                      long long beat, int division, double chordCost,
                                      double tripletPrice) const {
    const double d = division;
    const Units step = beats.perQuarter() / division;
    Placement placement{TimeGrid::isTriplet(division) ? tripletPrice : 0.0, {}};
    for (std::size_t i : members) {
        const Note& note = beats.note(i);
        double bestError = std::numeric_limits<double>::infinity();
        double bestStep = 0;
        for (double onset : {note.onQuarters, note.leadInQuarters}) {
            const double offset = onset - static_cast<double>(beat);
            // Of the two neighbouring points, the nearer; halfway between, the one on the coarser grid.
            for (double point : {std::floor(offset * d), std::ceil(offset * d)}) {
                const double error = std::fabs(offset - point / d);
                const bool tie = std::fabs(error - bestError) < 1e-9;
                if ((!tie && error < bestError) ||
                    (tie && coarseness(point, division) > coarseness(bestStep, division))) {
                    bestError = error;
                    bestStep = point;
                }
            }
        }
        const double z = bestError / spread_;
        placement.cost += 0.5 * z * z + std::log(d);
        // Long notes seldom start between the sixteenths (or eighth triplets): played early, more likely.
        const auto k = static_cast<long long>(bestStep);
        const bool fine = (4 * k) % division != 0 && (6 * k) % division != 0;
        if (fine && note.lengthQuarters >= longNote)
            placement.cost += fineLongNoteCost;
        placement.positions.push_back(
            std::max<Units>(0, beat * beats.perQuarter() + static_cast<Units>(bestStep) * step));
    }
    // Notes played apart that would share an onset make a chord, which some parts hardly ever play.
    for (std::size_t a = 0; a < members.size(); ++a) {
        bool merged = beats.taken(placement.positions[a], members[a], members);
        for (std::size_t b = 0; b < a && !merged; ++b)
            merged =
                placement.positions[a] == placement.positions[b] &&
                std::fabs(beats.note(members[a]).onQuarters - beats.note(members[b]).onQuarters) > together;
        if (merged)
            placement.cost += chordCost;
    }
    return placement;
}

void Quantiser::quantiseOnsets(PartNotes& part) const {
    const double chordCost = -std::log(std::max(minChordShare, chordShare(part)));
    Beats beats(part, grid_);
    // The second round sees where the first put the neighbouring beats' notes, and how often it found
    // triplets.
    double tripletPrice = tripletCost;
    for (int round = 0; round < 2; ++round) {
        double plainBeats = 0;
        double tripletBeats = 0;
        for (const auto& [beat, members] : beats.beats()) {
            Placement best{std::numeric_limits<double>::infinity(), {}};
            int division = 1;
            for (int d : grid_.divisions()) {
                Placement candidate =
                    place(beats, members, beat, d, round == 0 ? 0.0 : chordCost, tripletPrice);
                if (candidate.cost < best.cost) {
                    best = std::move(candidate);
                    division = d;
                }
            }
            bool offBeat = false;
            for (std::size_t k = 0; k < members.size(); ++k) {
                beats.place(members[k], best.positions[k]);
                offBeat = offBeat || best.positions[k] % beats.perQuarter() != 0;
            }
            if (offBeat)
                ++(TimeGrid::isTriplet(division) ? tripletBeats : plainBeats);
        }
        tripletPrice = std::clamp(std::log((plainBeats + 1) / (tripletBeats + 1)), 0.0, tripletCost);
    }
}

} // namespace plim
