#ifndef PLIMSOR_QUANTISER_H
#define PLIMSOR_QUANTISER_H

#include "PartNotes.h"
#include "TimeGrid.h"

namespace plim {

// Puts played onsets on the grid. Each beat (quarter note) gets the division of the allowed ones that
// explains its onsets best: a division in d costs ln d per note (the chance of a note landing on one of d
// points) plus the squared distances of the onsets from its points in units of the timing spread;
// triplets cost a little more, being rarer.
class Quantiser {
public:
    explicit Quantiser(const TimeGrid& grid);

    // Gives every note that is not a grace note its onset on the grid.
    void quantiseOnsets(PartNotes& part) const;

private:
    struct Choice {
        int division;
        double cost;
    };
    Choice bestDivision(const std::vector<double>& offsets) const;

    const TimeGrid& grid_;
};

} // namespace plim

#endif
