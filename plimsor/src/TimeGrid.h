#pragma once

#include "Settings.h"

#include <cstdint>
#include <vector>

namespace plim {

// Notated time: a whole number of grid units from the start of the score.
using Units = std::int64_t;

// The divisions of a quarter note that the settings allow, and the unit that all of them share.
class TimeGrid {
public:
    explicit TimeGrid(const Settings& settings);

    Units unitsPerQuarter() const { return unitsPerQuarter_; }
    // Divisions of a quarter note a beat may use, coarsest first (1, 2, 3, 4, 6, 8, ...).
    const std::vector<int>& divisions() const { return divisions_; }
    static bool isTriplet(int division) { return division % 3 == 0; }
    int finestDivision() const { return finestDivision_; }

private:
    int finestDivision_;
    std::vector<int> divisions_;
    Units unitsPerQuarter_ = 16;
};

// A time in ticks as the nearest grid unit.
Units ticksToUnits(std::int64_t tick, int ticksPerQuarter, Units unitsPerQuarter);

} // namespace plim
