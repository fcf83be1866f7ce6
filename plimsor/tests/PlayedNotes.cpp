#include "PlayedNotes.h"

#include <algorithm>
#include <cstdint>

namespace plim::test {

namespace {

// A fixed sequence of numbers spread evenly over [-1, 1] (a linear congruential generator), so that
// "played" timing is the same in every run.
class Wobble {
public:
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2 - 1;
    }

private:
    std::uint64_t state_ = 12345;
};

} // namespace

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

// The beat times of a tempo that changes smoothly: periods from `first` to `last` seconds, `count` beats.
std::vector<double> playedBeats(int count, double first, double last) {
    std::vector<double> beats{0.5};
    for (int k = 1; k < count; ++k)
        beats.push_back(beats.back() + first + (last - first) * k / (count - 1));
    return beats;
}

// The time of `position` beats (with a fraction) along `beats`.
double timeOf(const std::vector<double>& beats, double position) {
    const auto k = std::min(static_cast<std::size_t>(position), beats.size() - 2);
    return beats[k] + (position - static_cast<double>(k)) * (beats[k + 1] - beats[k]);
}

// A piece of four beats to a measure: a bass note on every downbeat, a chord on beat 3, eighth notes in
// the melody, each note a little early or late (`jitter` seconds at most); times in `beats`, in file
// quarter notes at 120 a minute (two to a second).
PartNotes playedPiece(const std::vector<double>& beats, double jitter) {
    Wobble wobble;
    PartNotes part;
    auto add = [&](double position, int pitch, double lengthBeats, int velocity) {
        Note note;
        note.pitch = pitch;
        const double on = timeOf(beats, position) + jitter * wobble.next();
        note.onQuarters = 2 * on;
        note.leadInQuarters = note.onQuarters;
        note.lengthQuarters = 2 * (timeOf(beats, position + lengthBeats) - timeOf(beats, position)) * 0.9;
        note.velocity = velocity;
        part.notes.push_back(note);
    };
    const int measures = static_cast<int>(beats.size() - 2) / 4;
    for (int m = 0; m < measures; ++m) {
        add(4 * m, 43, 2, 90);
        add(4 * m + 2, 55, 2, 70);
        add(4 * m + 2, 59, 2, 70);
        for (int e = 0; e < 8; ++e)
            add(4 * m + 0.5 * e, 72 + (e * 3) % 7, 0.5, e % 2 == 0 ? 70 : 50);
    }
    std::stable_sort(part.notes.begin(), part.notes.end(),
                     [](const Note& a, const Note& b) { return a.onQuarters < b.onQuarters; });
    return part;
}

} // namespace plim::test
