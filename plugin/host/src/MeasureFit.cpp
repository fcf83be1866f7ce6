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
        fillUpTo(entry.start, ratioOf(entry));
        fitted_.push_back(std::move(entry));
        if (isBefore(reached_, entryEnd)) {
            reached_ = entryEnd;
        }
    }

    std::vector<Entry> finish() {
        fillUpTo(meterLength_, Fraction{1, 1});
        if (isBefore(reached_, end_)) {
            // The plug-in fills a measure up to its meter only: the rest of an overfull one is a rest.
            addRest(reached_, minus(end_, reached_), Fraction{1, 1});
        }
        return std::move(fitted_);
    }

private:
    // The ratio of an entry's played to its notated length (2/3 in a triplet).
    static Fraction ratioOf(const Entry& entry) {
        return entry.grace || entry.duration.numerator == 0
                   ? Fraction{1, 1}
                   : reduced(entry.played.numerator * entry.duration.denominator,
                             entry.played.denominator * entry.duration.numerator);
    }

    // A rest in a gap is notated as the entry in front of it is played, else as the one behind.
    Fraction gapRatio(Fraction next) const {
        for (auto entry = fitted_.rbegin(); entry != fitted_.rend(); ++entry) {
            if (!entry->grace) {
                return ratioOf(*entry);
            }
        }
        return next;
    }

    void fillUpTo(Fraction to, Fraction next) {
        if (!isBefore(reached_, to)) {
            return;
        }
        const Fraction gap = minus(to, reached_);
        if (!holdsExactly(gap)) {
            addRest(reached_, gap, next);
        }
        reached_ = to;
    }

    void addRest(Fraction start, Fraction length, Fraction next) {
        std::optional<Entry> rest = exactRest(start, length, gapRatio(next));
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

std::optional<Entry> exactRest(Fraction start, Fraction length, Fraction ratio) {
    if (holdsExactly(length)) {
        return restOf(start, length, length);
    }
    const Fraction atRatio =
        reduced(length.numerator * ratio.denominator, length.denominator * ratio.numerator);
    if (holdsExactly(atRatio)) {
        if (std::optional<Entry> rest = restOf(start, length, atRatio)) {
            return rest;
        }
    }
    // length = p / (2^k * odd): the rest of a tuplet of odd notes in the time of 2^f, the largest
    // power of two below odd that leaves the notated length p / 2^(k+f) a whole number of units.
    std::int64_t odd = length.denominator;
    std::int64_t powerOfTwo = 1;
    while (odd % 2 == 0 && powerOfTwo <= unitsPerWhole) {
        odd /= 2;
        powerOfTwo *= 2;
    }
    if (odd > mostTupletNotes || unitsPerWhole % powerOfTwo != 0) {
        return std::nullopt;
    }
    std::int64_t normal = 1;
    while (2 * normal < odd && unitsPerWhole % (2 * normal * powerOfTwo) == 0) {
        normal *= 2;
    }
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
