#include "MidiBytes.h"

#include "MidiFileReader.h"

#include <gtest/gtest.h>

namespace plim::test {

namespace {

void bigEndian(Bytes& out, std::uint32_t value, int width) {
    // The highest byte goes first, so 480 (0x01E0) in two bytes becomes 01 E0.
    for (int i = width - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

Bytes header(int format, int tracks, int division) {
    Bytes out = {'M', 'T', 'h', 'd'};
    bigEndian(out, 6, 4);
    bigEndian(out, static_cast<std::uint32_t>(format), 2);
    bigEndian(out, static_cast<std::uint32_t>(tracks), 2);
    bigEndian(out, static_cast<std::uint32_t>(division), 2);
    return out;
}

Bytes track(const Bytes& events) {
    Bytes out = {'M', 'T', 'r', 'k'};
    // The length counts the event bytes only, without the eight bytes of tag and length.
    bigEndian(out, static_cast<std::uint32_t>(events.size()), 4);
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

Bytes midiFile(const std::vector<std::string>& tracks, int format, int division) {
    Bytes out = header(format, static_cast<int>(tracks.size()), division);
    for (const std::string& events : tracks) {
        const Bytes chunk = track(testsupport::annotatedBytes(events));
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

MidiFile readMidi(const Bytes& bytes) {
    MidiReadError error;
    const std::optional<MidiFile> file = readMidiFile(bytes, error);
    EXPECT_TRUE(file.has_value()) << error.message << " (at byte " << error.offset << ")";
    return file.value_or(MidiFile{});
}

} // namespace plim::test
