#include "GraceNotes.h"

#include <algorithm>

namespace plim {

namespace {

// A grace note must start this close (in quarter notes) before the note it leads into.
constexpr double maxLead = 0.2;
// Onsets closer than this (in quarter notes) count as one.
constexpr double sameOnset = 0.004;

} // namespace

void markGraceNotes(PartNotes& part, const TimeGrid& grid) {
    if (part.info.drums)
        return;
    // Shorter than most of the finest written value even when a player shortens notes.
    const double maxLength = std::min(0.08, 0.64 / grid.finestDivision());
    auto& notes = part.notes;
    std::vector<std::size_t> leadsTo(notes.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].lengthQuarters >= maxLength)
            continue;
        std::size_t next = i + 1;
        while (next < notes.size() && notes[next].onQuarters <= notes[i].onQuarters + sameOnset)
            ++next;
        if (next < notes.size() && notes[next].onQuarters - notes[i].onQuarters <= maxLead)
            leadsTo[i] = next;
    }
    // A run of grace notes (a glissando) leads into the first note that is not one.
    for (std::size_t i = notes.size(); i-- > 0;) {
        if (leadsTo[i] == notes.size())
            continue;
        std::size_t target = leadsTo[i];
        if (notes[target].grace)
            target = notes[target].graceTarget;
        notes[i].grace = true;
        notes[i].graceTarget = target;
        notes[target].leadInQuarters = std::min(notes[target].leadInQuarters, notes[i].onQuarters);
    }
}

} // namespace plim
