#pragma once

#include <string>

namespace vostrel {

// How beams are written: from the beam codes (grouped: nested beams opened and closed once; or one
// begin and end per level), automatic beaming, or none.
enum class BeamMode : int { grouped = 0, perLevel = 1, automatic = 2, off = 3 };

// Settings of a run. The single library-wide object `options` outlives every call: a call changes
// only what its own arguments name.
struct Options {
    std::string inputPath;
    // Copied from the argument that named it, so that it stays valid in later calls.
    std::string outputPath;
    bool hasOutputPath = false;
    BeamMode beamMode = BeamMode::grouped;
    bool trackComments = true;
    bool measureNewlines = true;
    // Stored only; nothing reads it.
    bool wFlag = false;
    bool deferAttributes = true;
    // Also write what the edition marks beyond the defined output: bar styles, repeats and endings,
    // dynamics, hairpins, words, tempo, ornaments, articulations and figured bass.
    bool editionMarks = false;
};

// True for the beam modes that write beams from the beam codes; only these have the codes read.
bool beamsFromCodes(BeamMode mode);

// The library's options, with their defaults from the moment the library is loaded.
extern Options options;

// Reads a command line (program name, options, input path last) into `options`.
// Returns 0, or -1 when no input file is named (after reporting it).
int parseOptions(int argc, char* const argv[]);

// Interprets one option argument; prints "Unknown option" for one it cannot read.
void parseOption(const char* argument);

// Sets flag for a text beginning with "+", clears it for "-"; returns -1 (flag unchanged) otherwise.
int parseSwitch(bool& flag, const char* text);

} // namespace vostrel
