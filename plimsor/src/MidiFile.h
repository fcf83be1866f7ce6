#pragma once

#include <cstdint>
#include <vector>

namespace plim {

enum class MidiEventKind { channel, sysEx, meta };

// One event of a track, at its absolute time in ticks from the start of the track.
struct MidiEvent {
    std::int64_t tick = 0;
    MidiEventKind kind = MidiEventKind::channel;
    std::uint8_t status = 0; // channel status byte (kind and channel), 0xF0/0xF7 for sysex, 0xFF for meta
    std::uint8_t data1 = 0;  // first data byte of a channel message
    std::uint8_t data2 = 0;  // second data byte of a channel message (0 when it has one)
    std::uint8_t metaType = 0;
    std::vector<std::uint8_t> payload; // data of a meta or sysex event

    int channel() const { return status & 0x0F; }
    int command() const { return status & 0xF0; }
};

struct MidiTrack {
    std::vector<MidiEvent> events; // in file order, ticks never decreasing
    std::int64_t endTick = 0;      // time of the end-of-track event, or of the last event
};

// A Standard MIDI File as it was read: nothing interpreted beyond event framing.
struct MidiFile {
    int format = 0;
    int ticksPerQuarter = 0;
    std::vector<MidiTrack> tracks;
};

namespace meta {
constexpr std::uint8_t trackName = 0x03;
constexpr std::uint8_t endOfTrack = 0x2F;
constexpr std::uint8_t tempo = 0x51;
constexpr std::uint8_t timeSignature = 0x58;
constexpr std::uint8_t keySignature = 0x59;
} // namespace meta

} // namespace plim
