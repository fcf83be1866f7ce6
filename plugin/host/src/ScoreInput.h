#pragma once

#include "ScoreFile.h"

#include <string>

namespace kelvane::host {

// Reads the score file at path ("-": standard input), by its content: a zip container is compressed MusicXML
// (.mxl), a file whose first character is "<" is MusicXML, anything else the host's JSON score format (see
// the host's README).
ScoreFileResult readScore(const std::string& path);

} // namespace kelvane::host
