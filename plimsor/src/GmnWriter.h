#ifndef PLIMSOR_GMNWRITER_H
#define PLIMSOR_GMNWRITER_H

#include "Score.h"
#include "Settings.h"

#include <string>

namespace plim {

// The score as GUIDO Music Notation text: one sequence per voice, each with its staff, clef, key and
// meter; title, instrument names and tempo as the settings ask; a bar line after every measure.
std::string writeGmn(const Score& score, const Settings& settings);

} // namespace plim

#endif
