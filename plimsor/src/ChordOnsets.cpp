#include "ChordOnsets.h"

#include <algorithm>

namespace plim {

void gatherChordOnsets(PartNotes& part, double window) {
    auto& notes = part.notes;
    for (std::size_t first = 0; first < notes.size();) {
        const double start = notes[first].onQuarters;
        std::vector<int> pitches;
        std::size_t next = first;
        while (next < notes.size() && notes[next].onQuarters - start <= window &&
               std::find(pitches.begin(), pitches.end(), notes[next].pitch) == pitches.end()) {
            Note& note = notes[next];
            pitches.push_back(note.pitch);
            note.lengthQuarters += note.onQuarters - start;
            note.onQuarters = start;
            note.leadInQuarters = start;
            ++next;
        }
        first = next;
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.onQuarters != b.onQuarters ? a.onQuarters < b.onQuarters : a.pitch < b.pitch;
    });
}

} // namespace plim
