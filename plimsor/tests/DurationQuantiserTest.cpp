#include "DurationQuantiser.h"

#include "PlayedNotes.h"
#include "VoiceSeparator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace plim {
namespace {

// The chords of a part of one voice whose notes start where they were played, with their written ends.
std::vector<Chord> writtenChords(const std::vector<std::pair<double, double>>& onsetsAndLengths,
                                 const TimeGrid& grid) {
    PartNotes part = played(onsetsAndLengths);
    for (Note& note : part.notes)
        note.on = std::llround(note.onQuarters * static_cast<double>(grid.unitsPerQuarter()));
    separateVoices(part, 1);
    std::vector<PartNotes> parts{part};
    chooseDurations(parts, grid, Articulation{});
    return parts[0].voices.at(0).chords;
}

// Sixteenths played much shorter than written (staccato) are written as sixteenths, up to the next onset,
// not as the nearest triplet value, which their beat's rhythm does not use.
TEST(DurationQuantiser, WritesDetachedSixteenthsAsSixteenths) {
    const TimeGrid grid{Settings{}};
    std::vector<std::pair<double, double>> detached;
    for (int k = 0; k < 16; ++k)
        detached.emplace_back(k * 0.25, 0.06);
    detached.emplace_back(4.0, 1.0);
    const std::vector<Chord> chords = writtenChords(detached, grid);
    for (std::size_t k = 0; k + 1 < chords.size(); ++k)
        EXPECT_EQ(chords[k].end, chords[k + 1].on) << "note " << k;
}

} // namespace
} // namespace plim
