#pragma once

#include "PartNotes.h"
#include "TimeGrid.h"

#include <vector>

namespace plim {

// Puts played onsets on the grid. Each beat (quarter note) gets the division of the allowed ones that
// explains its onsets best: a division in d costs ln d per note (the chance of a note landing on one of d
// points) plus the squared distances of the onsets from its points in units of the timing spread (the
// players' spread, or a much smaller one for a file whose onsets lie exactly on a fine grid);
// triplets cost a little more, being rarer (less so in a part that plays them often), and so does merging
// notes played apart into one onset in a part that rarely plays chords. A note led into by grace notes may
// sit where they begin (notation programs play grace notes on the beat) or where it sounds, whichever fits.
class Quantiser {
public:
    // The quantiser for a file of the given timing spread (quarter notes).
    Quantiser(const TimeGrid& grid, double spread);

    // The timing spread of the file's onsets: small when nearly all of them lie on one offset from the grid
    // of sixteenths and sixteenth triplets, to within a tick (notation programs, sequencers), and the
    // players' spread otherwise, or where the file's ticks are too coarse to tell.
    static double findSpread(const std::vector<PartNotes>& parts, int ticksPerQuarter);

    // The shift (in quarter notes, under an eighth) that puts the played onsets of all parts nearest to
    // sixteenths or sixteenth triplets, when it does so clearly better than no shift (a file whose music
    // is late or early throughout); else 0.
    static double findOffset(const std::vector<PartNotes>& parts);

    // Moves every played onset of every part earlier by `offset` quarter notes.
    static void shift(std::vector<PartNotes>& parts, double offset);

    // Gives every note of the part that is not a grace note its onset on the grid.
    void quantiseOnsets(PartNotes& part) const;

private:
    class Beats;
    struct Placement {
        double cost;
        std::vector<Units> positions; // per note of the beat
    };
    Placement place(const Beats& beats, const std::vector<std::size_t>& members, long long beat, int division,
                    double chordCost, double tripletPrice) const;

    const TimeGrid& grid_;
    double spread_;
};

} // namespace plim
