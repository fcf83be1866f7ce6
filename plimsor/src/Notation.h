#pragma once

#include "KeyEstimator.h"
#include "MeterMap.h"
#include "NotatedScore.h"
#include "NoteValues.h"
#include "PartNotes.h"

#include <optional>
#include <string>
#include <vector>

namespace plim {

// Where the score ends: at the end of its last chord, one unit in at least.
Units scoreEnd(const std::vector<PartNotes>& parts);

// Lays the voices of every part out in measures: rests fill the silences, notes and rests are cut at
// bar lines and into symbols that show their length, the pieces of a note tied; where a score would
// hold very many whole measures of rests, the longest rests through whole measures are one long rest
// each. Each part becomes one staff with a clef for its range; key changes move to the nearest bar
// line. `tempos` are copied into the score. Nothing, with the reason in `error`, when notes are held
// through more whole measures than a score writes out.
std::optional<NotatedScore> buildScore(const std::vector<PartNotes>& parts, const MeterMap& meter,
                                       const KeyMap& keys, std::vector<TempoMark> tempos,
                                       Units unitsPerQuarter, std::string& error);

} // namespace plim
