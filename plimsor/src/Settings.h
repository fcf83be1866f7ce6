#pragma once

#include <optional>
#include <string>

namespace plim {

enum class DrumPolicy { omit, staff };

// Everything a user can choose about a conversion; the defaults suit files exported by notation
// programs as well as files played in by hand.
struct Settings {
    int finestDivision = 8; // grid points per quarter note for plain values (8: down to 1/32 notes)
    bool triplets = true;   // beats may be divided in three
    bool graceNotes = true; // very short notes just before another note become grace notes
    int maxVoices = 4;      // voices per staff at most
    DrumPolicy drums = DrumPolicy::omit;
    bool title = true; // the first track's name as the title
    bool instrumentNames = true;
    bool tempo = true;
};

// Why a settings text was refused: the line (from 1) and what is wrong with it.
struct SettingsError {
    int line = 0;
    std::string message;
};

// Reads settings from INI text ("[section]", "key = value", "#" comments) on top of the defaults.
std::optional<Settings> parseSettings(const std::string& text, SettingsError& error);

} // namespace plim
