#include "DurationQuantiser.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

namespace plim {

namespace {

constexpr double levelWeight = 0.5;
// How far outside the file's articulation range a sounding length may plausibly fall (as a ratio).
constexpr double ratioSlack = 0.03;
// The bonus of ending at the next onset (no rest), and the cost of a note played detached, much shorter
// than written: in a file of notated music, and in a performance, where detached playing is common and
// the score goes on to the next note unless the rest is long.
struct EndPrices {
    double legatoBonus;
    double detachedCost;
};
constexpr EndPrices notatedEnds{0.5, 3.5};
constexpr EndPrices playedEnds{2.0, 1.0};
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
        for (const auto& [beat, triplets] : hasTriplets_) {
            if (triplets)
                continue;
            if (!plainRuns_.empty() && std::prev(plainRuns_.end())->second == beat)
                std::prev(plainRuns_.end())->second = beat + 1;
            else
                plainRuns_.emplace(beat, beat + 1);
        }
    }

    bool isPlain(Units position) const { return position % plainStep_ == 0; }

    // Whether the beat's triplet points do not fit: it holds onsets, all plain.
    bool plainOnly(Units beat) const { return plainRun(beat).first != plainRun(beat).second; }

    // The beats of plain onsets only that `beat` lies among, as [first, end); empty if it is not one.
    std::pair<Units, Units> plainRun(Units beat) const {
        auto run = plainRuns_.upper_bound(beat);
        if (run == plainRuns_.begin() || std::prev(run)->second <= beat)
            return {beat, beat};
        return *std::prev(run);
    }

private:
    Units perQuarter_;
    Units plainStep_;
    std::map<Units, bool> hasTriplets_;
    std::map<Units, Units> plainRuns_; // first beat -> one past the last, of consecutive plain-only beats
};

// Ends are searched beat by beat. The price of a place in the beat repeats from beat to beat, and so
// does the price of a triplet point for beats of the same kind (plain onsets only, or not); the price of
// the length falls until the estimated written length and rises after it. So after the estimate an end
// costs at least as much as the same point of an earlier beat of its kind, and once such a beat has been
// searched the later ones of its kind are passed over, as is every later beat once one beat without
// plain-only onsets has been (only the next onset, with its bonus, is still tried); before the estimate
// the search goes back from it and stops at the first beat whose cheapest conceivable end costs more
// than the best end found. The end chosen is the one a search through every point would choose.
class EndChooser {
public:
    EndChooser(const TimeGrid& grid, const Articulation& articulation, const PositionPrior& prior,
               const BeatRhythms& rhythms, const EndPrices& prices)
        : perQuarter_(static_cast<double>(grid.unitsPerQuarter())), unitsPerBeat_(grid.unitsPerQuarter()),
          articulation_(articulation), prior_(prior), rhythms_(rhythms), prices_(prices) {
        for (Units slot = 0; slot < unitsPerBeat_; ++slot) {
            double cost = 0;
            if (!prior_.cost(slot, cost))
                continue;
            double& cheapest = rhythms_.isPlain(slot) ? cheapestPlain_ : cheapestTriplet_;
            cheapest = std::min(cheapest, cost);
        }
    }

    Units choose(Units on, double playedLength, const Units* next) const {
        // Ends far beyond the longest plausible length cannot win; the next onset bounds the search too.
        Units limit =
            on + static_cast<Units>(std::ceil((2 * playedLength / articulation_.low + 1) * perQuarter_));
        if (next != nullptr && *next < limit)
            limit = *next;
        Search search{on, limit, next, playedLength * perQuarter_, limit};
        const Units estimate = firstEndNotTooShort(search);
        searchOnwards(search, estimate);
        searchBack(search, estimate / unitsPerBeat_ - 1);
        return search.best;
    }

private:
    struct Search {
        Units on;
        Units limit;
        const Units* next;
        double sounding; // the played length in grid units
        Units best;
        double bestCost = std::numeric_limits<double>::infinity();
    };

    double ratioAt(const Search& search, Units end) const {
        return search.sounding / static_cast<double>(end - search.on);
    }

    // The first end (or the limit) whose length is not shorter than the longest the articulation
    // allows: where the price of the length stops falling.
    Units firstEndNotTooShort(const Search& search) const {
        const double estimate = std::ceil(search.sounding / articulation_.high);
        Units end = estimate < static_cast<double>(search.limit - search.on)
                        ? search.on + std::max<Units>(1, static_cast<Units>(estimate))
                        : search.limit;
        while (end > search.on + 1 && ratioAt(search, end - 1) <= articulation_.high)
            --end;
        while (end < search.limit && ratioAt(search, end) > articulation_.high)
            ++end;
        return end;
    }

    Units firstOf(const Search& search, Units beat) const {
        return std::max(search.on + 1, beat * unitsPerBeat_);
    }
    Units lastOf(const Search& search, Units beat) const {
        return std::min(search.limit, beat * unitsPerBeat_ + unitsPerBeat_ - 1);
    }

    // From the beat of the estimate on; a beat counts as searched for its kind when all its points lie
    // from the estimate on.
    void searchOnwards(Search& search, Units estimate) const {
        bool plainOnlySearched = false;
        for (Units beat = estimate / unitsPerBeat_, last = search.limit / unitsPerBeat_; beat <= last;) {
            const bool plainOnly = rhythms_.plainOnly(beat);
            if (plainOnly && plainOnlySearched) {
                beat = rhythms_.plainRun(beat).second;
                continue;
            }
            tryEnds(search, firstOf(search, beat), lastOf(search, beat), plainOnly);
            const bool whole = firstOf(search, beat) == beat * unitsPerBeat_ &&
                               lastOf(search, beat) == beat * unitsPerBeat_ + unitsPerBeat_ - 1 &&
                               beat * unitsPerBeat_ >= estimate;
            if (whole && !plainOnly)
                break;
            plainOnlySearched = plainOnlySearched || whole;
            ++beat;
        }
        if (search.next != nullptr && *search.next > search.on && *search.next <= search.limit)
            tryEnds(search, *search.next, *search.next, rhythms_.plainOnly(*search.next / unitsPerBeat_));
    }

    // Back from the beat before the estimate, where the price of the length rises from beat to beat.
    void searchBack(Search& search, Units beat) const {
        for (const Units first = (search.on + 1) / unitsPerBeat_; beat >= first;) {
            const double length = lengthCost(ratioAt(search, lastOf(search, beat)));
            if (cheapestPlain_ + length > search.bestCost && cheapestTriplet_ + length > search.bestCost)
                return;
            const bool plainOnly = rhythms_.plainOnly(beat);
            if (plainOnly && cheapestPlain_ + length > search.bestCost &&
                cheapestTriplet_ + length + offRhythmCost > search.bestCost) {
                beat = rhythms_.plainRun(beat).first - 1;
                continue;
            }
            tryEnds(search, firstOf(search, beat), lastOf(search, beat), plainOnly);
            --beat;
        }
    }

    void tryEnds(Search& search, Units from, Units to, bool plainOnly) const {
        for (Units end = from; end <= to; ++end) {
            double cost = 0;
            if (!prior_.cost(end, cost))
                continue;
            cost += lengthCost(ratioAt(search, end));
            if (plainOnly && !rhythms_.isPlain(end))
                cost += offRhythmCost;
            if (search.next != nullptr && end == *search.next)
                cost -= prices_.legatoBonus;
            if (cost < search.bestCost || (cost == search.bestCost && end < search.best)) {
                search.best = end;
                search.bestCost = cost;
            }
        }
    }

    // How unlikely a note is to sound `ratio` of its written length: nothing inside the file's range, more
    // and more outside it, up to the cost of a detached note when it sounds shorter.
    double lengthCost(double ratio) const {
        const double outside =
            (ratio - std::clamp(ratio, articulation_.low, articulation_.high)) / ratioSlack;
        const double cost = 0.5 * outside * outside;
        return ratio < articulation_.low ? std::min(cost, prices_.detachedCost) : cost;
    }

    double perQuarter_;
    Units unitsPerBeat_;
    const Articulation& articulation_;
    const PositionPrior& prior_;
    const BeatRhythms& rhythms_;
    const EndPrices& prices_;
    double cheapestPlain_ = std::numeric_limits<double>::infinity();
    double cheapestTriplet_ = std::numeric_limits<double>::infinity();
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

void chooseDurations(std::vector<PartNotes>& parts, const TimeGrid& grid, const Articulation& articulation,
                     bool played) {
    const PositionPrior prior(parts, grid);
    const BeatRhythms rhythms(parts, grid);
    const EndChooser chooser(grid, articulation, prior, rhythms, played ? playedEnds : notatedEnds);
    for (PartNotes& part : parts) {
        if (part.info.drums)
            chooseDrumDurations(part, grid.unitsPerQuarter());
        else
            chooseVoiceDurations(part, chooser);
    }
}

} // namespace plim
