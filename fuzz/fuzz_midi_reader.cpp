// MIDI file bytes -> plimsor's Standard MIDI File reader.

#include "MidiFileReader.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    plim::MidiReadError error;
    plim::readMidiFile(bytes, error);
    return 0;
}
