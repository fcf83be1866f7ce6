#pragma once

#include "MeterMap.h"
#include "PartNotes.h"

#include <vector>

namespace plim {

// The measures of a performance timed by its beats (every beat `beatUnits` grid units long, a quarter
// note or a dotted quarter), from where the downbeats fall: each beat is marked by what sets downbeats
// apart in played music (many notes start on it, a bass note lower than those around, a long note, a
// change of harmony, notes played between it and the beat before, the sustain pedal changed just
// after it: `pedalChanges`, in quarter notes as the notes), and the measures of two, three or
// four beats are the sequence whose first beats are marked most and whose other beats least, as the
// accents of each measure length go (in four, the third beat a little), by dynamic programming over the
// beats. The piece keeps one measure length unless the music clearly changes (a new length costs much);
// where the beats found slip, a measure is cut short (which costs little); a measure's meter is its
// number of beats over the beat's unit (2/4, 3/4, 4/4; 6/8, 9/8, 12/8), the beats before the first
// downbeat an upbeat.
MeterMap trackDownbeats(const std::vector<PartNotes>& parts, Units beatUnits, Units unitsPerQuarter,
                        const std::vector<double>& pedalChanges = {});

} // namespace plim
