#include "Articulation.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace plim {

namespace {

double quantile(std::vector<double> values, double share) {
    const auto at =
        values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Fewer measured notes than this leave the defaults in place.
constexpr std::size_t enoughNotes = 8;
// The range is the median ratio give or take this many median deviations (two cover a uniform spread),
// and at least this much.
constexpr double widthPerDeviation = 2.0;
constexpr double minHalfWidth = 0.01;
// However widely the ratios spread, a note is not taken to sound less than this share of its written
// length (real files measure 0.49 at the least; a range reaching zero would allow any written length).
constexpr double lowestLow = 0.25;

} // namespace

Articulation measureArticulation(const std::vector<PartNotes>& parts, Units unitsPerQuarter) {
    std::vector<double> ratios;
    for (const PartNotes& part : parts) {
        if (part.info.drums)
            continue;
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
    const double middle = quantile(ratios, 0.5);
    std::vector<double> deviations;
    for (double r : ratios)
        deviations.push_back(std::fabs(r - middle));
    const double halfWidth = std::max(minHalfWidth, widthPerDeviation * quantile(deviations, 0.5));
    result.low = std::max(lowestLow, middle - halfWidth);
    result.high = std::min(1.0, middle + halfWidth);
    return result;
}

} // namespace plim
