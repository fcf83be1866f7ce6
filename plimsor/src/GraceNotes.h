#ifndef PLIMSOR_GRACENOTES_H
#define PLIMSOR_GRACENOTES_H

#include "PartNotes.h"

namespace plim {

// Marks as grace notes the very short notes that lead straight into a later note (ornaments and
// glissandi as notation programs play them), each pointing at the first longer note it leads to.
// Notes shorter than the grid's finest value only; drum parts are left alone.
void markGraceNotes(PartNotes& part, const TimeGrid& grid);

} // namespace plim

#endif
