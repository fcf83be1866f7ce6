#include "TimeGrid.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace plim {

TimeGrid::TimeGrid(const Settings& settings) : finestDivision_(settings.finestDivision) {
    for (int d = 1; d <= finestDivision_; d *= 2)
        divisions_.push_back(d);
    // Triplets go one step finer than the plain values they stand beside (sixteenth triplets with a
    // sixteenth grid), as written music does.
    if (settings.triplets)
        for (int d = 3; 2 * d <= 3 * finestDivision_; d *= 2)
            divisions_.push_back(d);
    std::sort(divisions_.begin(), divisions_.end());
    // Eighth-note positions (where the meter is sought) and measures of every meter a time signature can
    // give (down to x/64) must be whole numbers of units whatever the grid.
    unitsPerQuarter_ = 16;
    for (int d : divisions_)
        unitsPerQuarter_ = std::lcm(unitsPerQuarter_, static_cast<Units>(d));
}

Units ticksToUnits(std::int64_t tick, int ticksPerQuarter, Units unitsPerQuarter) {
    return static_cast<Units>(std::llround(static_cast<double>(tick) * static_cast<double>(unitsPerQuarter) /
                                           static_cast<double>(ticksPerQuarter)));
}

} // namespace plim
