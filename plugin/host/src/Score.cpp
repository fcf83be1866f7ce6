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

bool isBefore(Fraction a, Fraction b) {
    // Cross products of two 64-bit numbers need 128 bits.
    __extension__ using Wide = __int128;
    return static_cast<Wide>(a.numerator) * b.denominator < static_cast<Wide>(b.numerator) * a.denominator;
}

} // namespace kelvane::host
