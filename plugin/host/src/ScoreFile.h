#pragma once

#include "Score.h"

#include <optional>
#include <string>

namespace kelvane::host {

// What reading a score file gave: the score, or a message naming the file and the place of the
// fault (a line and column for bad JSON, a JSON pointer for bad content).
struct ScoreFileResult {
    std::optional<Score> score;
    std::string error;
};

// Reads and checks the JSON score file at path (the format is described in the host's README).
ScoreFileResult readScoreFile(const std::string& path);

// The same for JSON text already read; name is used in messages in place of the path.
ScoreFileResult parseScore(const std::string& text, const std::string& name);

} // namespace kelvane::host
