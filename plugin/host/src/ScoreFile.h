#pragma once

#include "Score.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvane::host {

// What reading a score file gave: the score, or a message naming the file and the place of the
// fault (a line and column for bad JSON, a JSON pointer for bad content); warnings are lines about
// what the score holds that the host leaves out, each naming the file.
struct ScoreFileResult {
    std::optional<Score> score;
    std::string error;
    std::vector<std::string> warnings;
};

// Reads and checks a score in the host's JSON format (described in the host's README); name is used
// in messages.
ScoreFileResult parseScore(const std::string& text, const std::string& name);

} // namespace kelvane::host
