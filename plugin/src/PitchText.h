#pragma once

#include "TextOutput.h"

#include <cstdint>

namespace kelvane {

// Writes the key tag of keyCode ('\key<"B&"> ' with its blank), or nothing when the code names
// no key.
void writeKey(TextOutput& output, std::int32_t keyCode);

// Step of the key's tonic, 0 (c) to 6 (b); 0 when the code's high byte is neither 0 nor 1.
int tonicStep(std::int32_t keyCode);

// Writes the note name for step tcd from the tonic of keyCode, sounding at keyNumber, with every
// accidental spelled out ('c##1'), or "_" when ef marks a rest. A run of accidentals is cut where
// the name would no longer fit into the text buffer; the octave is always written.
void writePitch(TextOutput& output, std::int32_t tcd, std::int32_t keyCode, std::int32_t keyNumber,
                std::uint32_t ef);

} // namespace kelvane
