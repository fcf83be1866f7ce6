#include "GraceNotes.h"

#include <algorithm>

namespace plim {

namespace {

// A grace note must start this close (in quarter notes) before the note it leads into.
constexpr double maxLead = 0.2;
// Onsets closer than this (in quarter notes) count as one.
constexpr double sameOnset = 0.004;
// Played grace notes lead into their note within this share of a beat, and the gap before them is this
// many times their longest step.
constexpr double maxPlayedLead = 0.1;
constexpr double squeeze = 2.0;

// Keeps of the notes that lead into others those squeezed in before their note: every run of them (each
// leading into the next) after a gap `squeeze` times its longest step, no step longer than the played lead.
void keepSqueezedIn(const std::vector<Note>& notes, std::vector<std::size_t>& leadsTo) {
    const std::size_t none = notes.size();
    std::vector<bool> ledInto(notes.size(), false); // by an earlier note of its run
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (leadsTo[i] != none && leadsTo[leadsTo[i]] != none)
            ledInto[leadsTo[i]] = true;
    for (std::size_t first = 0; first < notes.size(); ++first) {
        if (leadsTo[first] == none || ledInto[first])
            continue;
        std::vector<std::size_t> run;
        double longest = 0;
        for (std::size_t i = first; leadsTo[i] != none; i = leadsTo[i]) {
            run.push_back(i);
            longest = std::max(longest, notes[leadsTo[i]].onQuarters - notes[i].onQuarters);
        }
        std::size_t before = first;
        while (before > 0 && notes[before - 1].onQuarters > notes[first].onQuarters - sameOnset)
            --before;
        const bool squeezed =
            longest <= maxPlayedLead &&
            (before == 0 || notes[first].onQuarters - notes[before - 1].onQuarters >= squeeze * longest);
        if (!squeezed)
            for (std::size_t i : run)
                leadsTo[i] = none;
    }
}

} // namespace

void markGraceNotes(PartNotes& part, const TimeGrid& grid, bool played) {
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
    if (played)
        keepSqueezedIn(notes, leadsTo);
    // A run of grace notes (a glissando) leads into the first note that is not one.
    for (std::size_t i = notes.size(); i > 0;) {
        --i;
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
