// MIDI file bytes -> the whole plimsor conversion with the default settings, from reading to the
// GUIDO text.

#include "MidiConversion.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const plim::Settings settings;
    std::string error;
    std::vector<std::string> remarks;
    plim::convertMidi(bytes, settings, error, remarks);
    return 0;
}
