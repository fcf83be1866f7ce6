#include "Articulation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace plim {
namespace {

// Grid units to a quarter note.
constexpr Units articulationGrid = 24;

// A part of notes a quarter note apart, each sounding the given share of it, and then a grace note
// in the middle of each gap when `graces` is set.
PartNotes playedAt(const std::vector<double>& ratios, bool drums = false, bool graces = false) {
    PartNotes part;
    part.info.drums = drums;
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        Note note;
        note.on = static_cast<Units>(k) * articulationGrid;
        note.lengthQuarters = ratios[k];
        part.notes.push_back(note);
    }
    if (graces)
        for (std::size_t k = 0; k + 1 < ratios.size(); ++k) {
            Note grace;
            grace.grace = true;
            grace.on = static_cast<Units>(k) * articulationGrid + articulationGrid / 2;
            grace.lengthQuarters = 0.05;
            part.notes.push_back(grace);
        }
    return part;
}

std::vector<double> times(int count, double ratio) {
    return std::vector<double>(static_cast<std::size_t>(count), ratio);
}

std::vector<double> joined(std::vector<double> first, const std::vector<double>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::string rangeOf(const Articulation& articulation) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f-%.2f", articulation.low, articulation.high);
    return text;
}

struct ArticulationCase {
    const char* rule;
    PartNotes part;
    const char* range;
};

// Measured on the notes followed by another onset, a quarter note later here, whose sounding length
// is more than 0.6 and less than 1.15 of the gap: the median ratio give or take two median deviations
// (at least 0.01), never above 1. Fewer than eight such notes, or drum parts, leave the defaults.
TEST(Articulation, FollowsTheRulesOfItsMeasure) {
    const ArticulationCase cases[] = {
        {"notes played alike: the ratio give or take 0.01", playedAt(times(10, 0.9)), "0.89-0.91"},
        {"the median give or take two median deviations",
         playedAt({0.80, 0.82, 0.84, 0.86, 0.88, 0.90, 0.92, 0.94, 0.96, 0.9}), "0.80-0.96"},
        {"never above full length", playedAt(times(10, 1.05)), "1.04-1.00"},
        {"eight measured notes are enough", playedAt(times(9, 0.9)), "0.89-0.91"},
        {"seven measured notes leave the defaults", playedAt(times(8, 0.9)), "0.75-1.00"},
        {"drum parts say nothing", playedAt(times(10, 0.9), true), "0.75-1.00"},
        {"notes held under the next say nothing", playedAt(joined(times(9, 0.9), times(12, 1.2))),
         "0.89-0.91"},
        {"notes followed by a rest say nothing", playedAt(joined(times(9, 0.9), times(12, 0.5))),
         "0.89-0.91"},
        {"grace notes neither count nor end a gap", playedAt(times(10, 0.9), false, true), "0.89-0.91"},
    };
    for (const ArticulationCase& c : cases)
        EXPECT_EQ(rangeOf(measureArticulation({c.part}, articulationGrid)), c.range) << c.rule;
}

} // namespace
} // namespace plim
