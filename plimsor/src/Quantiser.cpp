#include "Quantiser.h"

#include <cmath>
#include <limits>
#include <map>

namespace plim {

namespace {

// Spread of played onsets around their written place, in quarter notes.
constexpr double timingSpread = 0.035;
// Extra cost of dividing a beat in three.
constexpr double tripletCost = 3.0;

} // namespace

Quantiser::Quantiser(const TimeGrid& grid) : grid_(grid) {}

Quantiser::Choice Quantiser::bestDivision(const std::vector<double>& offsets) const {
    Choice best{1, std::numeric_limits<double>::infinity()};
    for (int d : grid_.divisions()) {
        double cost = TimeGrid::isTriplet(d) ? tripletCost : 0.0;
        for (double offset : offsets) {
            const double error = (offset - std::round(offset * d) / d) / timingSpread;
            cost += 0.5 * error * error + std::log(static_cast<double>(d));
        }
        if (cost < best.cost)
            best = {d, cost};
    }
    return best;
}

void Quantiser::quantiseOnsets(PartNotes& part) const {
    // Onsets a little before a beat belong to it: half the finest step.
    const double lead = 0.5 / grid_.finestDivision();
    std::map<long long, std::vector<std::size_t>> beats;
    for (std::size_t i = 0; i < part.notes.size(); ++i)
        if (!part.notes[i].grace)
            beats[static_cast<long long>(std::floor(part.notes[i].onQuarters + lead))].push_back(i);

    const Units perQuarter = grid_.unitsPerQuarter();
    for (const auto& [beat, members] : beats) {
        std::vector<double> offsets;
        for (std::size_t i : members)
            offsets.push_back(part.notes[i].onQuarters - static_cast<double>(beat));
        const int division = bestDivision(offsets).division;
        for (std::size_t k = 0; k < members.size(); ++k) {
            const auto step = static_cast<Units>(std::llround(offsets[k] * division));
            part.notes[members[k]].on =
                std::max<Units>(0, beat * perQuarter + step * (perQuarter / division));
        }
    }
}

} // namespace plim
