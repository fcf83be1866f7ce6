/*
 * Builds a table of the lengths that single symbols can show and uses it to cut a stretch of time
 * greedily, taking the longest suitable value at each step.
 */
#include "NoteValues.h"

#include <algorithm>

namespace plim {

NoteValues::NoteValues(Units unitsPerQuarter) {
    const Units breve = 8 * unitsPerQuarter;
    for (Units plain = breve, denominator = 1; denominator <= 256; denominator *= 2) {
        // Stops at the first value that is not a whole number of units. With 12 units to the
        // quarter the breve is 96, and the plain values end at 3.
        if (breve % denominator != 0)
            break;
        plain = breve / denominator;
        // At least 1, since a plain value of 1 would otherwise give a zero divisor in
        // longestFitting.
        const Units alignment = std::max<Units>(1, plain / 2);
        values_.push_back({plain, alignment});
        if (plain % 2 == 0 && plain < breve)
            values_.push_back({plain + plain / 2, alignment});
        if (plain % 3 == 0)
            values_.push_back({plain * 2 / 3, plain * 2 / 3});
    }
    std::sort(values_.begin(), values_.end(),
              [](const Value& a, const Value& b) { return a.length > b.length; });
}

Units NoteValues::longestFitting(Units offset, Units length) const {
    for (const Value& v : values_)
        if (v.length <= length && offset % v.alignment == 0)
            return v.length;
    // Off every alignment: still a single symbol if one fits.
    for (const Value& v : values_)
        if (v.length <= length)
            return v.length;
    return length;
}

// With 4 units to the quarter, 8 units from offset 2 become 6 and 2: the 8 would need a multiple
// of 4.
std::vector<Units> NoteValues::split(Units offset, Units length) const {
    std::vector<Units> pieces;
    while (length > 0) {
        const Units piece = longestFitting(offset, length);
        pieces.push_back(piece);
        offset += piece;
        length -= piece;
    }
    return pieces;
}

} // namespace plim
