#include "MeasureFit.h"

#include <utility>

namespace kelvane::host {

namespace {

bool holdsExactly(Fraction length) {
    return length.denominator <= unitsPerWhole && unitsPerWhole % length.denominator == 0;
}

Fraction minus(Fraction a, Fraction b) {
    return *sum(a, Fraction{-b.numerator, b.denominator});
}

std::optional<Entry> restOf(Fraction start, Fraction played, Fraction notated) {
    if (notated.numerator * (unitsPerWhole / notated.denominator) > longestNotatedUnits) {
        return std::nullopt;
    }
    Entry rest;
    rest.start = start;
    rest.played = played;
    rest.duration = notated;
    return rest;
}

class LayerMeasure {
public:
    LayerMeasure(Fraction meterLength, Fraction end, MeasureFitCounts& counts)
        : meterLength_(meterLength), end_(end), counts_(counts) {}

    void add(Entry entry) {
        if (isBefore(end_, entry.start) || (!entry.grace && !isBefore(entry.start, end_))) {
            ++counts_.leftOut;
            return;
        }
        Fraction entryEnd = *sum(entry.start, entry.played);
        if (isBefore(end_, entryEnd)) {
            entry.played = minus(end_, entry.start);
            entryEnd = end_;
            ++counts_.cut;
        }
        fillUpTo(entry.start);
        fitted_.push_back(std::move(entry));
        if (isBefore(reached_, entryEnd)) {
            reached_ = entryEnd;
        }
    }

    std::vector<Entry> finish() {
        fillUpTo(meterLength_);
        if (isBefore(reached_, end_)) {
            // The plug-in fills a measure up to its meter only: the rest of an overfull one is a rest.
            addRest(reached_, minus(end_, reached_));
        }
        return std::move(fitted_);
    }

private:
    void fillUpTo(Fraction to) {
        if (!isBefore(reached_, to)) {
            return;
        }
        const Fraction gap = minus(to, reached_);
        if (!holdsExactly(gap)) {
            addRest(reached_, gap);
        }
        reached_ = to;
    }

    void addRest(Fraction start, Fraction length) {
        std::optional<Entry> rest = exactRest(start, length);
        if (rest) {
            fitted_.push_back(std::move(*rest));
            ++counts_.restsAdded;
        } else {
            ++counts_.gapsRounded;
        }
        reached_ = *sum(start, length);
    }

    const Fraction meterLength_;
    const Fraction end_;
    MeasureFitCounts& counts_;
    std::vector<Entry> fitted_;
    Fraction reached_;
};

} // namespace

std::optional<Entry> exactRest(Fraction start, Fraction length) {
    if (holdsExactly(length)) {
        return restOf(start, length, length);
    }
    std::int64_t odd = length.denominator;
    std::int64_t powerOfTwo = 1;
    while (odd % 2 == 0 && powerOfTwo <= unitsPerWhole) {
        odd /= 2;
        powerOfTwo *= 2;
    }
    const std::int64_t normal = odd == 3 ? 2 : odd == 5 ? 4 : 0;
    if (normal == 0 || unitsPerWhole % (powerOfTwo * normal) != 0) {
        return std::nullopt;
    }
    // length = p / (2^k * odd), so the notated length is p / (2^k * normal).
    return restOf(start, length, reduced(length.numerator, powerOfTwo * normal));
}

void fitMeasure(std::vector<Entry>& entries, Fraction meterLength, Fraction end, MeasureFitCounts& counts) {
    LayerMeasure measure(meterLength, end, counts);
    for (Entry& entry : entries) {
        measure.add(std::move(entry));
    }
    entries = measure.finish();
}

} // namespace kelvane::host
