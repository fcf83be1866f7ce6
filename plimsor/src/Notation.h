#ifndef PLIMSOR_NOTATION_H
#define PLIMSOR_NOTATION_H

#include "KeyEstimator.h"
#include "MeterMap.h"
#include "NoteValues.h"
#include "PartNotes.h"
#include "Score.h"

#include <vector>

namespace plim {

// Lays the voices of every part out in measures: rests fill the silences, notes and rests are cut at
// bar lines and into symbols that show their length, the pieces of a note tied. Each part becomes one
// staff with a clef for its range; key changes move to the nearest bar line. `tempos` are copied into
// the score.
Score buildScore(const std::vector<PartNotes>& parts, const MeterMap& meter, const KeyMap& keys,
                 std::vector<TempoMark> tempos, Units unitsPerQuarter);

} // namespace plim

#endif
