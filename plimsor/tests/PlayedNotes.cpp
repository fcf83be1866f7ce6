#include "PlayedNotes.h"

namespace plim {

Note playedNote(double onQuarters, double lengthQuarters, int pitch) {
    Note note;
    note.pitch = pitch;
    note.onQuarters = onQuarters;
    note.leadInQuarters = onQuarters;
    note.lengthQuarters = lengthQuarters;
    return note;
}

PartNotes played(const std::vector<std::pair<double, double>>& onsetsAndLengths, int pitch) {
    PartNotes part;
    for (const auto& [on, length] : onsetsAndLengths)
        part.notes.push_back(playedNote(on, length, pitch++));
    return part;
}

} // namespace plim
