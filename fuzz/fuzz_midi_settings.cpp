// MIDI file bytes -> the whole plimsor conversion with settings chosen by the last byte (the rest is
// the file): bits 0-2 the finest grid (1/4 to 1/64), bit 3 triplets, bit 4 grace notes, bit 5 drums
// on a staff, bits 6-7 the voice limit (1, 2, 4 or 8).

#include "MidiConversion.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

plim::Settings settingsFrom(std::uint8_t bits) {
    static const int divisions[] = {1, 2, 4, 8, 16};
    plim::Settings settings;
    settings.finestDivision = divisions[(bits & 7) % 5];
    settings.triplets = (bits & 8) != 0;
    settings.graceNotes = (bits & 16) != 0;
    settings.drums = (bits & 32) != 0 ? plim::DrumPolicy::staff : plim::DrumPolicy::omit;
    settings.maxVoices = 1 << (bits >> 6);
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::vector<std::uint8_t> bytes(data, data + size - 1);
    std::string error;
    std::vector<std::string> remarks;
    plim::convertMidi(bytes, settingsFrom(data[size - 1]), error, remarks);
    return 0;
}
