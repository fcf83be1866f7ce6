#pragma once

#include "Settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plim {

// Converts a Standard MIDI File held in memory into GUIDO text. On failure returns nothing and says why
// in `error`; remarks that do not stop the conversion are added to `remarks`.
std::optional<std::string> convertMidi(const std::vector<std::uint8_t>& bytes, const Settings& settings,
                                       std::string& error, std::vector<std::string>& remarks);

} // namespace plim
