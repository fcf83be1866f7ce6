#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::host {

// A length or position in whole notes, numerator / denominator (denominator above 0).
struct Fraction {
    std::int64_t numerator = 0;
    std::int64_t denominator = 1;
};

// numerator / denominator in lowest terms (denominator above 0).
Fraction reduced(std::int64_t numerator, std::int64_t denominator);

// a + b in lowest terms, or none when the exact sum does not fit into 64 bits.
std::optional<Fraction> sum(Fraction a, Fraction b);

// a < b.
bool isBefore(Fraction a, Fraction b);

// What the host records can hold: 16-bit counts of staves, measures and entries, four frames for
// every measure of every staff, meters of at most 32767 beats, notated durations below 8 whole notes, 12
// notes to a chord, key numbers 0 to 127, positions within 1024 whole notes of the measure's start.
constexpr std::size_t mostStaves = 0x7FFF;
constexpr std::size_t mostMeasures = 0x7FFF;
constexpr std::size_t mostEntries = 0x7FFF;
constexpr std::int64_t mostBeats = 0x7FFF;
constexpr std::size_t mostStaffMeasures = 1 << 18;
constexpr std::size_t notesPerEntry = 12;
constexpr std::int64_t unitsPerWhole = 4096;
constexpr std::int64_t longestNotatedUnits = 0x7FFF;
constexpr std::int64_t longestMeasureWholes = 1024;
constexpr int highestKeyNumber = 127;
constexpr std::int64_t mostTupletNotes = 0x7FFF;

// A sounding pitch: diatonic step counted from c1 (0 = c1, 7 = c2, -1 = b0) and its accidentals in
// semitones (sharps positive).
struct Pitch {
    int diatonic = 0;
    int alteration = 0;
};

struct Note {
    Pitch pitch;
    bool tieStart = false;
    bool tieEnd = false;
};

// Which of the host's three lyric kinds a syllable belongs to; each has its own record tag.
enum class LyricKind { verse, chorus, section };

struct Lyric {
    std::string text;
    LyricKind kind = LyricKind::verse;
};

// A tuplet as the host keeps it at the entry where it begins: the entries from there whose notated
// durations add up to span (whole notes) sound actual notes in the time of normal ones.
struct Tuplet {
    int actual = 1;
    int normal = 1;
    Fraction span;
};

// One note, chord or rest of a layer in one measure, in musical terms.
struct Entry {
    std::vector<Note> notes; // empty for a rest
    Fraction duration;       // notated
    Fraction played;         // sounding length; 0 for a grace note
    Fraction start;          // from the measure's start: as given, or where the previous entry ended
    bool grace = false;
    bool beamStart = false;
    bool beamBreak = false; // a secondary beam break: a sub-group of the beam group begins here
    std::optional<Lyric> lyric;
    std::optional<Tuplet> tuplet; // the tuplet that begins at this entry
};

// Meter and key of one measure, for every staff.
struct Measure {
    int beats = 4;
    int beatUnit = 4; // the meter's denominator, a power of two up to 4096
    std::int16_t keyCode = 0;
};

constexpr int layerCount = 4;

// A layer's entries, measure by measure (index 0 is measure 1).
using Layer = std::vector<std::vector<Entry>>;

struct Staff {
    std::array<Layer, layerCount> layers;
};

// A score as the score file gives it; staves and measures are numbered from 1 in order.
struct Score {
    std::vector<Measure> measures;
    std::vector<Staff> staves;
};

} // namespace kelvane::host
