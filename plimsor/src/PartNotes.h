#pragma once

#include "Performance.h"
#include "TimeGrid.h"

#include <cstddef>
#include <vector>

namespace plim {

// A written pitch: letter (0 = C .. 6 = B), alteration in semitones and GUIDO octave (1 = the octave
// of middle C).
struct Spelling {
    int step = 0;
    int alter = 0;
    int octave = 1;
};

// A note on its way from performance to notation: played times in quarter notes, then the grid
// onset and the spelling as the passes decide them.
struct Note {
    int pitch = 60;
    double onQuarters = 0;     // as played
    double lengthQuarters = 0; // as played
    double leadInQuarters = 0; // onset of its first grace note, else as played: where its beat may be
    int velocity = 64;         // as played, 1 to 127
    Units on = 0;              // onset on the grid (not for grace notes)
    bool grace = false;
    std::size_t graceTarget = 0; // for a grace note: the note it leads into
    Spelling spelling;
};

// Notes of one voice that start and end together; grace notes lead into it.
struct Chord {
    Units on = 0;
    Units end = 0;
    std::vector<std::size_t> notes;  // indices into PartNotes::notes, low to high
    std::vector<std::size_t> graces; // grace notes before the chord, in played order
};

// One line of chords that never overlap.
struct Voice {
    std::vector<Chord> chords;
};

// The notes of one part (one staff) and the voices they are sorted into.
struct PartNotes {
    Part info;
    std::vector<Note> notes; // by played onset, then pitch
    std::vector<Voice> voices;
};

// The parts of a performance with their notes in quarter notes (ticks / ticks per quarter).
std::vector<PartNotes> makePartNotes(const Performance& performance);

// Calls `visit` with every note of the parts that sounds a pitch of its own: drum parts and grace notes
// aside.
template <typename Visit> void forEachPitchedNote(const std::vector<PartNotes>& parts, Visit&& visit) {
    for (const PartNotes& part : parts)
        if (!part.info.drums)
            for (const Note& note : part.notes)
                if (!note.grace)
                    visit(note);
}

} // namespace plim
