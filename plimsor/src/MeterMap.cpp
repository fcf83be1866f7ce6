#include "MeterMap.h"

#include <algorithm>

namespace plim {

MeterMap::MeterMap(Units unitsPerQuarter, std::vector<Change> changes, Units upbeat)
    : unitsPerQuarter_(unitsPerQuarter), changes_(std::move(changes)), upbeat_(upbeat) {
    if (changes_.empty() || changes_.front().position != 0)
        changes_.insert(changes_.begin(), Change{0, Meter{}});
}

Units MeterMap::measureLength(const Meter& meter) const {
    // Multiplied before dividing to keep whole units: with 480 units to a quarter, 6/8 gives 6 * 4
    // * 480 / 8 = 1440.
    return meter.numerator * 4 * unitsPerQuarter_ / meter.denominator;
}

template <typename Visit> void MeterMap::forEachMeasureUntil(Units end, Visit visit) const {
    std::size_t change = 0;
    Units start = 0;
    Meter shown{0, 0};
    do {
        while (change + 1 < changes_.size() && changes_[change + 1].position <= start)
            ++change;
        Measure m;
        m.start = start;
        m.meter = changes_[change].meter;
        m.length = start == 0 && upbeat_ > 0 ? upbeat_ : std::max<Units>(1, measureLength(m.meter));
        if (change + 1 < changes_.size())
            m.length = std::min(m.length, changes_[change + 1].position - start);
        m.meterChanges = m.meter != shown;
        shown = m.meter;
        if (!visit(m))
            return;
        start += m.length;
    } while (start < end);
}

std::vector<Measure> MeterMap::measuresUntil(Units end) const {
    std::vector<Measure> measures;
    forEachMeasureUntil(end, [&](const Measure& m) {
        measures.push_back(m);
        return true;
    });
    return measures;
}

std::size_t MeterMap::countMeasuresUntil(Units end, std::size_t most) const {
    std::size_t count = 0;
    forEachMeasureUntil(end, [&](const Measure&) { return ++count <= most; });
    return count;
}

} // namespace plim
