#pragma once

#include "TimeGrid.h"

#include <cstddef>
#include <vector>

namespace plim {

struct Meter {
    int numerator = 4;
    int denominator = 4;
    bool operator==(const Meter& other) const {
        return numerator == other.numerator && denominator == other.denominator;
    }
    bool operator!=(const Meter& other) const { return !(*this == other); }
};

// A measure of the score: where it starts, how long it is and the meter it is written in.
struct Measure {
    Units start = 0;
    Units length = 0;
    Meter meter;
    bool meterChanges = false; // the meter is written at its start (first measure, or a new meter)
};

// Where measures start: an optional upbeat (a short first measure), then measures of the meter in
// effect; a new meter starts a new measure, cutting short the one it falls into.
class MeterMap {
public:
    struct Change {
        Units position = 0;
        Meter meter;
    };

    // `changes` must start at 0 and be in order; `upbeat` is 0 or the length of the first measure.
    MeterMap(Units unitsPerQuarter, std::vector<Change> changes, Units upbeat);

    // The measures that cover [0, end), at least one.
    std::vector<Measure> measuresUntil(Units end) const;
    // How many measures cover [0, end), counted no further than `most` + 1.
    std::size_t countMeasuresUntil(Units end, std::size_t most) const;

    Units measureLength(const Meter& meter) const;
    const std::vector<Change>& changes() const { return changes_; }

private:
    // Calls `visit(measure)` for each measure that covers [0, end) in order, while it returns true.
    template <typename Visit> void forEachMeasureUntil(Units end, Visit visit) const;

    Units unitsPerQuarter_;
    std::vector<Change> changes_;
    Units upbeat_;
};

} // namespace plim
