#pragma once

#include "NotatedScore.h"
#include "Settings.h"

#include <ostream>

namespace plim {

// Writes the score to `out` as GUIDO Music Notation text: one sequence per voice, each with its staff,
// clef, key and meter; title, instrument names and tempo as the settings ask; a bar line after every
// measure. False when `out` failed (for a string stream: the text did not fit in memory), so that a
// text cut short is never taken for the score.
bool writeScore(const NotatedScore& score, const Settings& settings, std::ostream& out);

} // namespace plim
