#include "DurationQuantiser.h"

#include <cmath>
#include <limits>

namespace plim {

namespace {

constexpr double levelWeight = 1.5;
constexpr double tripletCost = 3.0;
constexpr double legatoBonus = 2.0;
// Absolute part of the expected spread of a written length, in quarter notes.
constexpr double absoluteSpread = 0.02;

class EndChooser {
public:
    EndChooser(const TimeGrid& grid, const Articulation& articulation)
        : grid_(grid), articulation_(articulation) {}

    Units choose(Units on, double playedLength, const Units* next) const {
        const double perQuarter = static_cast<double>(grid_.unitsPerQuarter());
        const double expected = playedLength / articulation_.ratio;
        const double spread = articulation_.spread * expected + absoluteSpread;
        // Ends far beyond the estimate cannot win; the next onset bounds the search too.
        Units limit = on + static_cast<Units>(std::ceil((2 * expected + 1) * perQuarter));
        if (next != nullptr && *next < limit)
            limit = *next;
        Units best = limit;
        double bestCost = std::numeric_limits<double>::infinity();
        for (Units end = on + 1; end <= limit; ++end) {
            double cost = 0;
            if (!positionCost(end, cost))
                continue;
            const double error = (expected - static_cast<double>(end - on) / perQuarter) / spread;
            cost += 0.5 * error * error;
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
    // The price of a grid point: ln of the coarsest allowed division it lies on; false when it is on none.
    bool positionCost(Units position, double& cost) const {
        const Units perQuarter = grid_.unitsPerQuarter();
        for (int d : grid_.divisions()) {
            if (position % (perQuarter / d) == 0) {
                cost = levelWeight * std::log(static_cast<double>(d)) +
                       (TimeGrid::isTriplet(d) ? tripletCost : 0.0);
                return true;
            }
        }
        return false;
    }

    const TimeGrid& grid_;
    const Articulation& articulation_;
};

} // namespace

void chooseDurations(PartNotes& part, const TimeGrid& grid, const Articulation& articulation) {
    const EndChooser chooser(grid, articulation);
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

} // namespace plim
