#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvane::host {

// Key code (low byte: signed count of sharps, flats negative; high byte: 0 major, 1 minor) of a key
// named as GUIDO names it: "C", "B&", "F#" for major, "a", "c#", "b&&" for minor; none for a name
// that is not a key of at most 12 sharps or flats.
std::optional<std::int16_t> keyCodeOfName(std::string_view name);

// Step (0 = c ... 6 = b) of the tonic of a key code's key.
int tonicStep(std::int16_t keyCode);

// Semitones that the key signature of keyCode puts on a step (0 = c ... 6 = b).
int signatureAlteration(std::int16_t keyCode, int step);

// Step (0 = c ... 6 = b) of a diatonic position counted from c1.
int stepOf(int diatonic);

// Chromatic key number (60 = middle C) of a diatonic position counted from c1, raised by alteration
// semitones.
int keyNumber(int diatonic, int alteration);

} // namespace kelvane::host
