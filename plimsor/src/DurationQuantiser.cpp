#include "DurationQuantiser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace plim {

namespace {

constexpr double levelWeight = 0.5;
constexpr double legatoBonus = 0.5;
// How far outside the file's articulation range a sounding length may plausibly fall (as a ratio).
constexpr double ratioSlack = 0.03;
// A note may be played detached, much shorter than written, at this cost.
constexpr double detachedCost = 3.5;
// The cost of ending on a triplet point inside a beat whose onsets are plain.
constexpr double offRhythmCost = 3.0;

// How often onsets fall on each grid point of a quarter note, turned into the price of ending there.
class PositionPrior {
public:
    PositionPrior(const std::vector<PartNotes>& parts, const TimeGrid& grid)
        : perQuarter_(grid.unitsPerQuarter()), costs_(static_cast<std::size_t>(perQuarter_), 0.0),
          onGrid_(costs_.size(), false) {
        for (const PartNotes& part : parts)
            for (const Note& note : part.notes)
                if (!note.grace)
                    costs_[static_cast<std::size_t>(note.on % perQuarter_)] += 1;
        for (int d : grid.divisions())
            for (Units u = 0; u < perQuarter_; u += perQuarter_ / d)
                onGrid_[static_cast<std::size_t>(u)] = true;
        const double most = *std::max_element(costs_.begin(), costs_.end());
        for (double& c : costs_)
            c = levelWeight * std::log((most + 1) / (c + 1));
    }

    // The price of ending at `position`; false for points between the allowed divisions.
    bool cost(Units position, double& cost) const {
        const auto slot = static_cast<std::size_t>(position % perQuarter_);
        cost = costs_[slot];
        return onGrid_[slot];
    }

private:
    Units perQuarter_;
    std::vector<double> costs_;
    std::vector<bool> onGrid_;
};

// Which beats hold onsets (of any part) and whether any of them falls on a triplet point, so that a note
// ending inside a beat of plain onsets does not end on a triplet point.
class BeatRhythms {
public:
    BeatRhythms(const std::vector<PartNotes>& parts, const TimeGrid& grid)
        : perQuarter_(grid.unitsPerQuarter()), plainStep_(perQuarter_ / grid.finestDivision()) {
        for (const PartNotes& part : parts)
            for (const Note& note : part.notes)
                if (!note.grace)
                    hasTriplets_[note.on / perQuarter_] |= !isPlain(note.on);
    }

    // False for a triplet point inside a beat whose onsets are all plain (or on the beat).
    bool fits(Units position) const {
        const auto beat = hasTriplets_.find(position / perQuarter_);
        return isPlain(position) || beat == hasTriplets_.end() || beat->second;
    }

private:
    bool isPlain(Units position) const { return position % plainStep_ == 0; }

    Units perQuarter_;
    Units plainStep_;
    std::map<Units, bool> hasTriplets_;
};

class EndChooser {
public:
    EndChooser(const TimeGrid& grid, const Articulation& articulation, const PositionPrior& prior,
               const BeatRhythms& rhythms)
        : perQuarter_(static_cast<double>(grid.unitsPerQuarter())), articulation_(articulation),
          prior_(prior), rhythms_(rhythms) {}

    Units choose(Units on, double playedLength, const Units* next) const {
        // Ends far beyond the longest plausible length cannot win; the next onset bounds the search too.
        Units limit =
            on + static_cast<Units>(std::ceil((2 * playedLength / articulation_.low + 1) * perQuarter_));
        if (next != nullptr && *next < limit)
            limit = *next;
        Units best = limit;
        double bestCost = std::numeric_limits<double>::infinity();
        for (Units end = on + 1; end <= limit; ++end) {
            double cost = 0;
            if (!prior_.cost(end, cost))
                continue;
            cost += lengthCost(playedLength * perQuarter_ / static_cast<double>(end - on));
            if (!rhythms_.fits(end))
                cost += offRhythmCost;
            if (next != nullptr && end == *next)
                cost -= legatoBonus;
            if (cost < bestCost) {
                best = end;
                bestCost = cost;
            }
        }
        return best;
    }

private:
    // How unlikely a note is to sound `ratio` of its written length: nothing inside the file's range, more
    // and more outside it, up to the cost of a detached note when it sounds shorter.
    double lengthCost(double ratio) const {
        const double outside =
            (ratio - std::clamp(ratio, articulation_.low, articulation_.high)) / ratioSlack;
        const double cost = 0.5 * outside * outside;
        return ratio < articulation_.low ? std::min(cost, detachedCost) : cost;
    }

    double perQuarter_;
    const Articulation& articulation_;
    const PositionPrior& prior_;
    const BeatRhythms& rhythms_;
};

// Drum hits have no length worth writing: each lasts until the next hit, a quarter note at most.
void chooseDrumDurations(PartNotes& part, Units unitsPerQuarter) {
    for (Voice& voice : part.voices)
        for (std::size_t k = 0; k < voice.chords.size(); ++k) {
            Chord& chord = voice.chords[k];
            chord.end = chord.on + unitsPerQuarter;
            if (k + 1 < voice.chords.size())
                chord.end = std::min(chord.end, voice.chords[k + 1].on);
        }
}

void chooseVoiceDurations(PartNotes& part, const EndChooser& chooser) {
    for (Voice& voice : part.voices) {
        for (std::size_t k = 0; k < voice.chords.size(); ++k) {
            Chord& chord = voice.chords[k];
            double length = 0;
            for (std::size_t i : chord.notes)
                length += part.notes[i].lengthQuarters;
            length /= static_cast<double>(chord.notes.size());
            const Units* next = k + 1 < voice.chords.size() ? &voice.chords[k + 1].on : nullptr;
            chord.end = chooser.choose(chord.on, length, next);
        }
    }
}

} // namespace

void chooseDurations(std::vector<PartNotes>& parts, const TimeGrid& grid, const Articulation& articulation) {
    const PositionPrior prior(parts, grid);
    const BeatRhythms rhythms(parts, grid);
    const EndChooser chooser(grid, articulation, prior, rhythms);
    for (PartNotes& part : parts) {
        if (part.info.drums)
            chooseDrumDurations(part, grid.unitsPerQuarter());
        else
            chooseVoiceDurations(part, chooser);
    }
}

} // namespace plim
