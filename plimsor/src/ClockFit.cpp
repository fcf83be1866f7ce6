#include "ClockFit.h"

#include <algorithm>
#include <cmath>

namespace plim {

namespace {

// Onsets (quarter notes) count by how near they lie to the grid: a Gaussian of this width.
constexpr double nearness = 0.02;
// Offsets of the grid tried, in this many steps of a sixteenth note.
constexpr int offsetSteps = 24;
// Clocks a few per cent off the file's: against these, onsets lie near the grid only by chance.
constexpr double otherClocks[] = {0.94, 0.97, 1.03, 1.06};
// The file's clock must fit the onsets this much better than the others do.
constexpr double clearMargin = 0.06;
// Fewer distinct onsets than this cannot tell; more than this are not needed.
constexpr std::size_t fewestOnsets = 32;
constexpr std::size_t mostOnsets = 1500;

double distanceToGrid(double at, double step) {
    const double points = at / step;
    return std::fabs(points - std::round(points)) * step;
}

// The mean nearness of the onsets, run at `rate` times the file's clock, to the thirty-seconds and
// sixteenth triplets, at the offset that fits best.
double gridFit(const std::vector<double>& onsets, double rate) {
    double best = 0;
    for (int k = 0; k < offsetSteps; ++k) {
        const double offset = 0.25 * k / offsetSteps;
        double sum = 0;
        for (double onset : onsets) {
            const double at = onset * rate - offset;
            const double d = std::min(distanceToGrid(at, 0.125), distanceToGrid(at, 1.0 / 6));
            sum += std::exp(-0.5 * (d / nearness) * (d / nearness));
        }
        best = std::max(best, sum / static_cast<double>(onsets.size()));
    }
    return best;
}

} // namespace

bool followsFileClock(const std::vector<PartNotes>& parts) {
    std::vector<double> onsets;
    for (const PartNotes& part : parts)
        if (!part.info.drums)
            for (const Note& note : part.notes)
                onsets.push_back(note.onQuarters);
    std::sort(onsets.begin(), onsets.end());
    onsets.erase(std::unique(onsets.begin(), onsets.end()), onsets.end());
    if (onsets.size() < fewestOnsets)
        return true;
    onsets.resize(std::min(onsets.size(), mostOnsets));
    double chance = 0;
    for (double rate : otherClocks)
        chance += gridFit(onsets, rate) / static_cast<double>(std::size(otherClocks));
    return gridFit(onsets, 1.0) >= chance + clearMargin;
}

} // namespace plim
