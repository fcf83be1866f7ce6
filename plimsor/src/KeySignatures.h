#pragma once

#include "KeyEstimator.h"
#include "MeterMap.h"
#include "PartNotes.h"

#include <array>
#include <vector>

namespace plim {

// Chooses the key signatures a copyist would write for spelled notes: measure by measure, the signature
// under which the notes need the fewest accidentals (counted as they are written: an accidental holds
// for its staff position to the end of the measure, a natural that cancels counts too, a tied
// continuation needs none), weighed against how badly the signature's keys fit the notes of the
// measures around, up to a bound (a passage in a far key costs a signature hardly more than one in a
// near key, so a piece keeps its own key's signature rather than one between its keys); a new signature only
// where it saves more accidentals than writing it costs, so a passage in another key that returns keeps the
// signature and a section that settles in a new key gets one.
KeyMap chooseSignatures(const std::vector<PartNotes>& parts, const MeterMap& meter);

// The accidentals each of the measures needs under each signature (index fifths - fewestFifths), summed
// over the staves, counted as above.
using SignatureCounts = std::array<double, mostFifths - fewestFifths + 1>;
std::vector<SignatureCounts> accidentalsPerMeasure(const std::vector<PartNotes>& parts,
                                                   const std::vector<Measure>& measures);

} // namespace plim
