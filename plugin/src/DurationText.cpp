#include "DurationText.h"

#include "HostRecords.h"
#include "kelvane/FinaleHostApi.h"

#include <cinttypes>
#include <cstdio>

namespace kelvane {

namespace {

constexpr std::int64_t whole = FINALE_UNITS_PER_WHOLE;

// The largest power of two that divides x, but at most a whole note (4096); 4096 for 0.
std::int64_t powerOfTwoPart(std::int64_t x) {
    std::int64_t w = 1;
    while (w < whole && x % (2 * w) == 0) {
        w *= 2;
    }
    return w;
}

bool differByLessThanTwo(std::int64_t a, std::int64_t b) {
    return a - b < 2 && b - a < 2;
}

} // namespace

void formatDuration(std::int64_t notated, std::int64_t played, TextBuffer& buffer) {
    const std::int64_t w = powerOfTwoPart(notated);
    std::int64_t n = notated / w;
    std::int64_t d = whole / w;
    if (played != notated) {
        if (differByLessThanTwo(2 * notated / 3, played) && d % 2 == 0) {
            d = 3 * d / 2;
        } else if (differByLessThanTwo(4 * notated / 5, played) && d % 4 == 0) {
            d = 5 * d / 4;
        } else {
            n = played;
            d = whole;
        }
    }
    if (d == 1) {
        std::snprintf(buffer, sizeof buffer, "*%" PRId64, n);
    } else if (n == 1) {
        std::snprintf(buffer, sizeof buffer, "/%" PRId64, d);
    } else {
        std::snprintf(buffer, sizeof buffer, "*%" PRId64 "/%" PRId64, n, d);
    }
}

void measureMeter(std::int16_t measure, std::int32_t* numerator, std::int32_t* denominator) {
    unsigned char key[FINALE_MEASURE_SPEC_KEY_SIZE] = {};
    writeInt16(key, 0, measure);
    unsigned char measureSpec[FINALE_MEASURE_SPEC_SIZE] = {};
    std::int32_t size = FINALE_MEASURE_SPEC_SIZE;
    if (HostLoadRecord(FINALE_TAG_MEASURE_SPEC, key, measureSpec, &size, FINALE_INTERFACE_VERSION) == 0) {
        *numerator = 4;
        *denominator = 4;
        return;
    }
    const std::int32_t beats = readInt16(measureSpec, FINALE_MEASURE_SPEC_BEATS);
    const std::int32_t beatLength = readInt16(measureSpec, FINALE_MEASURE_SPEC_BEAT_LENGTH);
    const auto w = static_cast<std::int32_t>(powerOfTwoPart(beatLength));
    *denominator = static_cast<std::int32_t>(whole) / w;
    *numerator = beats * beatLength / w;
}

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

const char* fillerEvent(int selector) {
    return selector == 1 ? "_" : "empty";
}

int formatMeasureFill(std::int64_t position, std::int32_t numerator, std::int32_t denominator, int selector,
                      TextBuffer& buffer) {
    if (denominator <= 0 || whole % denominator != 0) {
        return 0;
    }
    const std::int64_t length = std::int64_t{numerator} * (whole / denominator);
    if (position >= length) {
        return 0;
    }
    // A duration suffix is at most 42 characters long ("*" and two 64-bit numbers).
    TextBuffer duration;
    formatDuration(length - position, length - position, duration);
    std::snprintf(buffer, sizeof buffer, "%s%.64s ", fillerEvent(selector), duration);
    return 1;
}

} // namespace kelvane
