#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plim {

// A note as it was played: pitch and exact times in ticks, before any notation decision.
struct PerformedNote {
    int part = 0;
    int channel = 0;
    int pitch = 0;
    std::int64_t onTick = 0;
    std::int64_t offTick = 0;
    int velocity = 64; // of its note-on, 1 to 127
};

// One staff's worth of the file: a track (format 1) or a channel (format 0).
struct Part {
    std::string name;
    int track = 0;
    bool drums = false;
    bool keyboard = false; // played on pianos, harpsichords or clavinets (by its channels' programs)
    bool leftHand = false; // the lower of the two staves a performance's keyboard part is split into
};

struct TempoEvent {
    std::int64_t tick = 0;
    std::uint32_t microsPerQuarter = 500000;
};

struct TimeSignatureEvent {
    std::int64_t tick = 0;
    int numerator = 4;
    int denominator = 4;
};

struct KeySignatureEvent {
    std::int64_t tick = 0;
    int fifths = 0;
};

// Everything the converter takes from a MIDI file, with times in ticks.
struct Performance {
    int ticksPerQuarter = 480;
    std::string title;
    std::vector<Part> parts;
    std::vector<PerformedNote> notes; // by part, then onset, then pitch
    std::vector<TempoEvent> tempos;   // by tick
    std::vector<TimeSignatureEvent> timeSignatures;
    std::vector<KeySignatureEvent> keySignatures;
    std::vector<std::int64_t> pedalChanges; // ticks where a sustain pedal goes down or up, in order
    std::int64_t endTick = 0;               // the last note's end
};

} // namespace plim
