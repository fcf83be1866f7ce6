#include "StaffSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace plim {

namespace {

// A part needs both clefs when this share of its notes lies below the bass staff's top and as much above
// the treble staff's bottom.
constexpr int belowTreble = 55; // G3
constexpr int aboveBass = 65;   // F4
constexpr double bothClefsShare = 0.1;
// Where the hands begin: around C5 and C3.
constexpr double upperStart = 72;
constexpr double lowerStart = 48;
// The semitones a hand spans, and the cost of each one a chord of one hand goes beyond that.
constexpr int handSpan = 14;
constexpr double beyondSpanCost = 10.0;
// How far a hand moves towards the mean pitch of each chord it plays.
constexpr double follow = 0.5;

bool needsBothClefs(const PartNotes& part) {
    if (!part.info.keyboard || part.info.drums || part.notes.empty())
        return false;
    std::size_t low = 0;
    std::size_t high = 0;
    for (const Note& note : part.notes) {
        low += note.pitch < belowTreble ? 1 : 0;
        high += note.pitch > aboveBass ? 1 : 0;
    }
    const double least = bothClefsShare * static_cast<double>(part.notes.size());
    return static_cast<double>(low) >= least && static_cast<double>(high) >= least;
}

struct Hands {
    double upper = upperStart;
    double lower = lowerStart;
};

// The cost of one hand playing `pitches` (low to high): their distance from where the hand is, and
// more for every semitone beyond its reach.
double handCost(const std::vector<int>& pitches, std::size_t from, std::size_t to, double hand) {
    if (from == to)
        return 0.0;
    double cost = 0;
    for (std::size_t i = from; i < to; ++i)
        cost += std::fabs(pitches[i] - hand);
    return cost + beyondSpanCost * std::max(0, pitches[to - 1] - pitches[from] - handSpan);
}

double meanPitch(const std::vector<int>& pitches, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += pitches[i];
    return sum / static_cast<double>(to - from);
}

// How many of a chord's notes (low to high) the left hand plays, and the hands moved after it.
std::size_t splitChord(const std::vector<int>& pitches, Hands& hands) {
    std::size_t best = 0;
    double bestCost = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k <= pitches.size(); ++k) {
        const double cost =
            handCost(pitches, 0, k, hands.lower) + handCost(pitches, k, pitches.size(), hands.upper);
        if (cost < bestCost) {
            bestCost = cost;
            best = k;
        }
    }
    if (best > 0)
        hands.lower += follow * (meanPitch(pitches, 0, best) - hands.lower);
    if (best < pitches.size())
        hands.upper += follow * (meanPitch(pitches, best, pitches.size()) - hands.upper);
    return best;
}

// For each note of the part: whether the lower staff gets it.
std::vector<bool> lowerStaffNotes(const PartNotes& part) {
    std::map<Units, std::vector<std::size_t>> chords;
    for (std::size_t i = 0; i < part.notes.size(); ++i)
        if (!part.notes[i].grace)
            chords[part.notes[i].on].push_back(i);
    std::vector<bool> lower(part.notes.size(), false);
    Hands hands;
    for (auto& [on, members] : chords) {
        std::sort(members.begin(), members.end(),
                  [&](std::size_t a, std::size_t b) { return part.notes[a].pitch < part.notes[b].pitch; });
        std::vector<int> pitches;
        for (std::size_t i : members)
            pitches.push_back(part.notes[i].pitch);
        const std::size_t left = splitChord(pitches, hands);
        for (std::size_t k = 0; k < left; ++k)
            lower[members[k]] = true;
    }
    for (std::size_t i = 0; i < part.notes.size(); ++i)
        if (part.notes[i].grace)
            lower[i] = lower[part.notes[i].graceTarget];
    return lower;
}

// The notes of `part` that `chosen` marks, in their order, grace notes pointing at their notes there.
PartNotes staffOf(const PartNotes& part, const std::vector<bool>& lower, bool chosen) {
    PartNotes staff;
    staff.info = part.info;
    std::vector<std::size_t> index(part.notes.size(), 0);
    for (std::size_t i = 0; i < part.notes.size(); ++i)
        if (lower[i] == chosen) {
            index[i] = staff.notes.size();
            staff.notes.push_back(part.notes[i]);
        }
    for (Note& note : staff.notes)
        if (note.grace)
            note.graceTarget = index[note.graceTarget];
    return staff;
}

} // namespace

void splitKeyboardParts(std::vector<PartNotes>& parts, bool played) {
    std::vector<PartNotes> result;
    for (PartNotes& part : parts) {
        if (!needsBothClefs(part)) {
            result.push_back(std::move(part));
            continue;
        }
        const std::vector<bool> lower = lowerStaffNotes(part);
        if (std::find(lower.begin(), lower.end(), true) == lower.end() ||
            std::find(lower.begin(), lower.end(), false) == lower.end()) {
            result.push_back(std::move(part));
            continue;
        }
        result.push_back(staffOf(part, lower, false));
        result.push_back(staffOf(part, lower, true));
        result.back().info.name.clear();
        result.back().info.leftHand = played;
    }
    parts = std::move(result);
}

} // namespace plim
