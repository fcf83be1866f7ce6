#include "PartNotes.h"

namespace plim {

std::vector<PartNotes> makePartNotes(const Performance& performance) {
    std::vector<PartNotes> parts(performance.parts.size());
    const double ticksPerQuarter = performance.ticksPerQuarter;
    for (std::size_t p = 0; p < parts.size(); ++p)
        parts[p].info = performance.parts[p];
    for (const PerformedNote& played : performance.notes) {
        Note note;
        note.pitch = played.pitch;
        note.onQuarters = static_cast<double>(played.onTick) / ticksPerQuarter;
        note.lengthQuarters = static_cast<double>(played.offTick - played.onTick) / ticksPerQuarter;
        note.leadInQuarters = note.onQuarters;
        note.velocity = played.velocity;
        parts[static_cast<std::size_t>(played.part)].notes.push_back(note);
    }
    return parts;
}

} // namespace plim
