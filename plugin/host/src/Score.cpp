#include "Score.h"

#include <numeric>

namespace kelvane::host {

Fraction reduced(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t divisor = std::gcd(numerator, denominator);
    return {numerator / divisor, denominator / divisor};
}

std::optional<Fraction> sum(Fraction a, Fraction b) {
    std::int64_t crossA = 0;
    std::int64_t crossB = 0;
    std::int64_t denominator = 0;
    std::int64_t numerator = 0;
    if (__builtin_mul_overflow(a.numerator, b.denominator, &crossA) ||
        __builtin_mul_overflow(b.numerator, a.denominator, &crossB) ||
        __builtin_mul_overflow(a.denominator, b.denominator, &denominator) ||
        __builtin_add_overflow(crossA, crossB, &numerator)) {
        return std::nullopt;
    }
    return reduced(numerator, denominator);
}

namespace {

// The whole part, rounded down, and the remainder (0 <= rest < denominator) of a fraction.
void split(std::int64_t numerator, std::int64_t denominator, std::int64_t& whole, std::int64_t& rest) {
    whole = numerator / denominator;
    rest = numerator % denominator;
    if (rest < 0) {
        rest += denominator;
        --whole;
    }
}

} // namespace

bool isBefore(Fraction a, Fraction b) {
    // Exact for every 64-bit fraction without wider integers (which 32-bit targets lack): the whole
    // parts decide, else the remainders do, and restA/q < restB/s exactly when s/restB < q/restA.
    std::int64_t p = a.numerator;
    std::int64_t q = a.denominator;
    std::int64_t r = b.numerator;
    std::int64_t s = b.denominator;
    for (;;) {
        std::int64_t wholeA = 0;
        std::int64_t restA = 0;
        std::int64_t wholeB = 0;
        std::int64_t restB = 0;
        split(p, q, wholeA, restA);
        split(r, s, wholeB, restB);
        if (wholeA != wholeB) {
            return wholeA < wholeB;
        }
        if (restA == 0 || restB == 0) {
            return restA == 0 && restB != 0;
        }
        const std::int64_t denominatorA = q;
        p = s;
        q = restB;
        r = denominatorA;
        s = restA;
    }
}

} // namespace kelvane::host
