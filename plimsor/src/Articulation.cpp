#include "Articulation.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace plim {

namespace {

double median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Fewer measured notes than this leave the defaults in place.
constexpr std::size_t enoughNotes = 8;

} // namespace

Articulation measureArticulation(const std::vector<PartNotes>& parts, Units unitsPerQuarter) {
    std::vector<double> ratios;
    for (const PartNotes& part : parts) {
        std::set<Units> onsets;
        for (const Note& note : part.notes)
            if (!note.grace)
                onsets.insert(note.on);
        for (const Note& note : part.notes) {
            const auto next = onsets.upper_bound(note.on);
            if (note.grace || next == onsets.end())
                continue;
            const double gap = static_cast<double>(*next - note.on) / static_cast<double>(unitsPerQuarter);
            const double ratio = note.lengthQuarters / gap;
            // Notes followed by a rest, or held under later notes, say nothing about articulation.
            if (ratio > 0.6 && ratio < 1.15)
                ratios.push_back(ratio);
        }
    }
    Articulation result;
    if (ratios.size() < enoughNotes)
        return result;
    result.ratio = std::min(1.0, median(ratios));
    std::vector<double> deviations;
    for (double r : ratios)
        deviations.push_back(std::fabs(r - result.ratio));
    result.spread = std::max(0.01, 1.5 * median(deviations) / result.ratio);
    return result;
}

} // namespace plim
