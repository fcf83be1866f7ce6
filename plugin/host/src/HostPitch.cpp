#include "HostPitch.h"

namespace kelvane::host {

namespace {

constexpr int maxAccidentals = 12;
// Steps in the order in which key signatures add sharps (f c g d a e b) and flats (b e a d g c f).
constexpr int sharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
constexpr int flatOrder[7] = {6, 2, 5, 1, 4, 0, 3};
// Place of each step's natural major key on the circle of fifths (c 0, d 2, ..., f -1, b 5).
constexpr int fifthsOfStep[7] = {0, 2, 4, -1, 1, 3, 5};
// A minor key has three sharps fewer than the major key on the same tonic.
constexpr int minorShift = 3;
constexpr int naturalOfStep[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int middleC = 60;

int floorDiv(int value, int divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

int sharpCount(std::int16_t keyCode) {
    return static_cast<std::int8_t>(keyCode & 0xFF);
}

bool isMinor(std::int16_t keyCode) {
    return (keyCode >> 8) == 1;
}

} // namespace

int stepOf(int diatonic) {
    return diatonic - 7 * floorDiv(diatonic, 7);
}

std::optional<std::int16_t> keyCodeOfName(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    const char letter = name[0];
    const bool minor = letter >= 'a' && letter <= 'g';
    if (!minor && !(letter >= 'A' && letter <= 'G')) {
        return std::nullopt;
    }
    const std::string_view accidentals = name.substr(1);
    const bool sharps = accidentals.find_first_not_of('#') == std::string_view::npos;
    const bool flats = accidentals.find_first_not_of('&') == std::string_view::npos;
    if (!sharps && !flats) {
        return std::nullopt;
    }
    const int raise = static_cast<int>(accidentals.size()) * (sharps ? 1 : -1);
    const int step = stepOf((minor ? letter - 'a' : letter - 'A') + 5); // 'a' is step 5
    const int count = fifthsOfStep[step] + 7 * raise - (minor ? minorShift : 0);
    if (count < -maxAccidentals || count > maxAccidentals) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>((count & 0xFF) | (minor ? 0x100 : 0));
}

int tonicStep(std::int16_t keyCode) {
    // Each sharp moves the tonic a fifth (four steps) up; a minor tonic is a sixth above the major one.
    const int majorTonic = stepOf(4 * sharpCount(keyCode));
    return isMinor(keyCode) ? stepOf(majorTonic + 5) : majorTonic;
}

int signatureAlteration(std::int16_t keyCode, int step) {
    const int count = sharpCount(keyCode);
    const int* order = count >= 0 ? sharpOrder : flatOrder;
    const int accidentals = count >= 0 ? count : -count;
    int alteration = 0;
    for (int i = 0; i < accidentals; ++i) {
        if (order[i % 7] == step) {
            ++alteration;
        }
    }
    return count >= 0 ? alteration : -alteration;
}

int keyNumber(int diatonic, int alteration) {
    return middleC + 12 * floorDiv(diatonic, 7) + naturalOfStep[stepOf(diatonic)] + alteration;
}

} // namespace kelvane::host
