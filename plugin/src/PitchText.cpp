/*
 * Turns key codes and scale steps into key tags and note names. A key code carries a signed count
 * of accidentals in its low byte and the mode above it, 0 for major and 1 for minor. writePitch
 * finds the letter and octave from the step above the tonic, then adds as many accidentals as
 * separate that natural note from the sounding key number.
 */
#include "PitchText.h"

#include "kelvane/FinaleHostApi.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace kelvane {

namespace {

constexpr int maxAccidentalsInKey = 12;

// Key names by number of accidentals: index 0 to 12 sharps, then 1 to 12 flats at 13 to 24.
const char* const majorKeyNames[] = {"C",  "G",  "D",  "A",   "E",   "B",   "F#", "C#", "G#",
                                     "D#", "A#", "E#", "B#",  "F",   "B&",  "E&", "A&", "D&",
                                     "G&", "C&", "F&", "B&&", "E&&", "A&&", "D&&"};
const char* const minorKeyNames[] = {"a",  "e",   "b",   "f#",  "c#", "g#", "d#", "a#", "e#",
                                     "b#", "f##", "c##", "g##", "d",  "g",  "c",  "f",  "b&",
                                     "e&", "a&",  "d&",  "g&",  "c&", "f&", "b&&"};

const char stepLetters[] = "cdefgab";
const int naturalPitches[] = {60, 62, 64, 65, 67, 69, 71};

int accidentalCount(std::int32_t keyCode) {
    // The cast restores the sign: 0xFF becomes -1, one flat.
    return static_cast<std::int8_t>(keyCode & 0xFF);
}

int mode(std::int32_t keyCode) {
    // A negative code keeps its sign in the shift and so gives a mode that is neither 0 nor 1.
    return keyCode >> 8;
}

const char* keyName(std::int32_t keyCode) {
    const int count = accidentalCount(keyCode);
    const int m = mode(keyCode);
    if ((m != 0 && m != 1) || count > maxAccidentalsInKey || count < -maxAccidentalsInKey) {
        return nullptr;
    }
    // Flats follow the 13 entries from 0 to 12 sharps: -2 gives index 14, "B&" in major and "g" in
    // minor.
    const int index = count >= 0 ? count : maxAccidentalsInKey - count;
    return m == 0 ? majorKeyNames[index] : minorKeyNames[index];
}

// Division rounding down, so that steps below any realistic range keep a consistent octave.
std::int64_t floorDivide(std::int64_t value, std::int64_t divisor) {
    // C++ division rounds toward zero, so -1 / 7 is 0 with remainder -1 and has to be lowered to
    // -1.
    const std::int64_t quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

} // namespace

void writeKey(TextOutput& output, std::int32_t keyCode) {
    const char* name = keyName(keyCode);
    if (name != nullptr) {
        output.writeFormatted("\\key<\"%s\"> ", name);
    }
}

int tonicStep(std::int32_t keyCode) {
    const int m = mode(keyCode);
    if (m != 0 && m != 1) {
        return 0;
    }
    // Each sharp moves the tonic up a fifth, which is four steps. 700 is a multiple of 7 that
    // keeps the sum positive even for a count of -128. Two flats give 692, and 692 % 7 is 6, b; in
    // minor, 690 % 7 is 4, g.
    int v = 4 * accidentalCount(keyCode) + 700;
    if (m == 1) {
        v -= 2;
    }
    return v % 7;
}

void writePitch(TextOutput& output, std::int32_t tcd, std::int32_t keyCode, std::int32_t keyNumber,
                std::uint32_t ef) {
    if ((ef & FINALE_EF_NOTE) == 0) {
        output.write("_");
        return;
    }
    // 2100 is 300 octaves of seven steps, taken off again by the 299 below, which leaves step 0 in
    // C at octave 1, key number 60. With two sharps the tonic step is 1, so tcd 2 gives 2103: step
    // 3, f, octave 1, natural 65. A key number of 66 then yields "f#1".
    const std::int64_t v = std::int64_t{tcd} + tonicStep(keyCode) + 2100;
    const int step = static_cast<int>(v - 7 * floorDivide(v, 7));
    const std::int64_t octave = floorDivide(v, 7) - 299;
    const std::int64_t natural = naturalPitches[step] + 12 * (octave - 1);

    char octaveText[24];
    const int octaveLength = std::snprintf(octaveText, sizeof octaveText, "%" PRId64, octave);
    TextBuffer name;
    // Room is kept for the letter, the octave and the NUL, so only the accidentals can be cut
    // short.
    const std::int64_t room = static_cast<std::int64_t>(sizeof name) - 1 - 1 - octaveLength;
    const std::int64_t difference = keyNumber - natural;
    const std::int64_t distance = difference < 0 ? -difference : difference;
    const std::int64_t accidentals = distance < room ? distance : room;

    name[0] = stepLetters[step];
    std::memset(name + 1, difference < 0 ? '&' : '#', static_cast<std::size_t>(accidentals));
    // The extra byte copied is the octave text's NUL, which ends the whole name.
    std::memcpy(name + 1 + accidentals, octaveText, static_cast<std::size_t>(octaveLength) + 1);
    output.write(name);
}

} // namespace kelvane
