#pragma once

#include "TimeGrid.h"

#include <vector>

namespace plim {

// The lengths one note symbol can show: plain and dotted values from the breve down, and triplet
// values, as far as the grid unit expresses them.
class NoteValues {
public:
    explicit NoteValues(Units unitsPerQuarter);

    // Splits a stretch of `length` units that starts `offset` units into its measure into symbols to be
    // tied: each the longest value that fits and starts at a multiple of its alignment (half its
    // undotted value for plain and dotted values, so that syncopes stay whole; its own length for
    // triplet values), or else the longest that fits. A remainder shorter than every symbol stays one
    // piece.
    std::vector<Units> split(Units offset, Units length) const;

private:
    Units longestFitting(Units offset, Units length) const;

    struct Value {
        Units length;
        Units alignment;
    };
    std::vector<Value> values_; // longest first
};

} // namespace plim
