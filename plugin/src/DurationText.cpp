#include "DurationText.h"

#include <cinttypes>
#include <cstdio>
#include <numeric>

namespace kelvane {

namespace {

constexpr std::int64_t whole = FINALE_UNITS_PER_WHOLE;

// A duration suffix is at most 42 characters long ("*" and two 64-bit numbers).
using DurationSuffix = char[48];

// The largest power of two that divides x, but at most a whole note (4096); 4096 for 0.
std::int64_t powerOfTwoPart(std::int64_t x) {
    std::int64_t w = 1;
    while (w < whole && x % (2 * w) == 0) {
        w *= 2;
    }
    return w;
}

// Absorbs rounding: two thirds of 1024 is 682 in integer division, and a played length of 683
// still counts as a triplet.
bool differByLessThanTwo(std::int64_t a, std::int64_t b) {
    return a - b < 2 && b - a < 2;
}

// A duration as the fraction n/d of a whole note, unreduced as it is written.
struct Length {
    std::int64_t n = 0;
    std::int64_t d = 1;
};

Length lengthOf(std::int64_t notated, std::int64_t played) {
    const std::int64_t w = powerOfTwoPart(notated);
    Length length{notated / w, whole / w};
    if (played != notated) {
        if (differByLessThanTwo(2 * notated / 3, played) && length.d % 2 == 0) {
            length.d = 3 * length.d / 2;
        } else if (differByLessThanTwo(4 * notated / 5, played) && length.d % 4 == 0) {
            length.d = 5 * length.d / 4;
        } else {
            length = {played, whole};
        }
    }
    return length;
}

// The length of a note of a tuplet: lengthOf's where that is exact, else the exact one in lowest terms.
Length tupletLengthOf(std::int64_t notated, std::int64_t played, TupletRatio ratio) {
    const Length written = lengthOf(notated, played);
    const std::int64_t n = notated * ratio.normal;
    const std::int64_t d = whole * ratio.actual;
    if (written.n * d == n * written.d) {
        return written;
    }
    const std::int64_t divisor = std::gcd(n, d);
    return {n / divisor, d / divisor};
}

void formatLength(Length length, DurationSuffix& suffix) {
    const std::int64_t n = length.n;
    const std::int64_t d = length.d;
    if (d == 1) {
        std::snprintf(suffix, sizeof suffix, "*%" PRId64, n);
    } else if (n == 1) {
        std::snprintf(suffix, sizeof suffix, "/%" PRId64, d);
    } else {
        std::snprintf(suffix, sizeof suffix, "*%" PRId64 "/%" PRId64, n, d);
    }
}

void formatDuration(std::int64_t notated, std::int64_t played, DurationSuffix& suffix) {
    formatLength(lengthOf(notated, played), suffix);
}

const char* fillerText(Filler filler) {
    return filler == Filler::rest ? "_" : "empty";
}

} // namespace

void writeDuration(TextOutput& output, std::int64_t notated, std::int64_t played) {
    DurationSuffix suffix;
    formatDuration(notated, played, suffix);
    output.write(suffix);
}

void writeTupletDuration(TextOutput& output, std::int64_t notated, std::int64_t played, TupletRatio ratio) {
    DurationSuffix suffix;
    formatLength(tupletLengthOf(notated, played, ratio), suffix);
    output.write(suffix);
}

void meterOfBeats(const MeasureSpecFields& measureSpec, std::int32_t* numerator, std::int32_t* denominator) {
    const std::int32_t beats = measureSpec.beats;
    const std::int32_t beatLength = measureSpec.beatLength;
    // A dotted beat folds into the numerator: 2 beats of 1536 give w = 512 and so 6/8.
    const auto w = static_cast<std::int32_t>(powerOfTwoPart(beatLength));
    *denominator = static_cast<std::int32_t>(whole) / w;
    *numerator = beats * beatLength / w;
}

// From 0/1, adding 3/4 twice gives 3/4 and then 6/4; adding 2/2 scales it to 4/4 first and gives
// 10/4.
void addFraction(std::int64_t a, std::int64_t b, std::int64_t* p, std::int64_t* q) {
    if (b == *q) {
        *p += a;
    } else if (b != 0 && *q % b == 0) {
        *p += a * *q / b;
    } else {
        *p = *p * b + a * *q;
        *q *= b;
    }
}

void writeFiller(TextOutput& output, Filler filler, std::int64_t notated, std::int64_t played) {
    DurationSuffix suffix;
    formatDuration(notated, played, suffix);
    output.writeFormatted("%s%s ", fillerText(filler), suffix);
}

void writeTupletFiller(TextOutput& output, Filler filler, std::int64_t notated, std::int64_t played,
                       TupletRatio ratio) {
    DurationSuffix suffix;
    formatLength(tupletLengthOf(notated, played, ratio), suffix);
    output.writeFormatted("%s%s ", fillerText(filler), suffix);
}

void writeFractionFiller(TextOutput& output, Filler filler, std::int64_t numerator,
                         std::int64_t denominator) {
    output.writeFormatted("%s*%" PRId64 "/%" PRId64 " ", fillerText(filler), numerator, denominator);
}

bool writeMeasureFill(TextOutput& output, std::int64_t position, std::int32_t numerator,
                      std::int32_t denominator, Filler filler) {
    // Only a denominator that divides 4096 gives a whole number of units. In 3/4 at position 1024
    // the length is 3072, and the missing 2048 are written as /2.
    if (denominator <= 0 || whole % denominator != 0) {
        return false;
    }
    const std::int64_t length = std::int64_t{numerator} * (whole / denominator);
    if (position >= length) {
        return false;
    }
    writeFiller(output, filler, length - position, length - position);
    return true;
}

} // namespace kelvane
