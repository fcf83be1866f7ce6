#include "RolledChords.h"

#include <algorithm>
#include <cmath>

namespace plim {

namespace {

// Each note of a roll enters at most this long (quarter notes) after the one before.
constexpr double maxStep = 0.125;
// Onsets and ends closer than this (quarter notes) count as one.
constexpr double sameTime = 0.004;
// A roll has at least this many notes, its last this long (quarter notes) after its first: the notes of
// a chord played by hand start less far apart.
constexpr std::size_t minNotes = 3;
constexpr double minSpan = 0.05;

double endOf(const Note& note) {
    return note.onQuarters + note.lengthQuarters;
}

// The notes of the roll that starts with note `first`: it and the later notes, each entering soon after
// the one before, that end with it.
std::vector<std::size_t> rollFrom(const std::vector<Note>& notes, std::size_t first,
                                  const std::vector<bool>& taken) {
    std::vector<std::size_t> roll{first};
    double last = notes[first].onQuarters;
    for (std::size_t j = first + 1; j < notes.size() && notes[j].onQuarters - last <= maxStep; ++j)
        if (!taken[j] && notes[j].onQuarters > last + sameTime &&
            std::fabs(endOf(notes[j]) - endOf(notes[first])) <= sameTime) {
            roll.push_back(j);
            last = notes[j].onQuarters;
        }
    return roll;
}

} // namespace

void alignRolledChords(PartNotes& part) {
    if (part.info.drums)
        return;
    auto& notes = part.notes;
    std::vector<bool> taken(notes.size(), false);
    bool moved = false;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (taken[i])
            continue;
        const std::vector<std::size_t> roll = rollFrom(notes, i, taken);
        if (roll.size() < minNotes || notes[roll.back()].onQuarters - notes[i].onQuarters < minSpan)
            continue;
        for (std::size_t k : roll) {
            taken[k] = true;
            notes[k].lengthQuarters = endOf(notes[k]) - notes[i].onQuarters;
            notes[k].onQuarters = notes[i].onQuarters;
            notes[k].leadInQuarters = notes[i].onQuarters;
        }
        moved = true;
    }
    if (moved)
        std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
            return a.onQuarters != b.onQuarters ? a.onQuarters < b.onQuarters : a.pitch < b.pitch;
        });
}

} // namespace plim
