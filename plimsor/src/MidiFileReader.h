#pragma once

#include "MidiFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plim {

// Why a file could not be read, and the byte offset where the reader stopped.
struct MidiReadError {
    std::string message;
    std::size_t offset = 0;
};

// Reads a whole Standard MIDI File (formats 0 and 1) from memory. Every length is checked against the
// end of its chunk; a truncated or malformed file yields nothing and a description in `error`.
std::optional<MidiFile> readMidiFile(const std::vector<std::uint8_t>& bytes, MidiReadError& error);

} // namespace plim
