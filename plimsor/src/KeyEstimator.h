#pragma once

#include "PartNotes.h"
#include "Performance.h"

#include <array>
#include <vector>

namespace plim {

// A key signature in effect from `position` on (fifths: sharps positive, flats negative).
struct KeyChange {
    Units position = 0;
    int fifths = 0;
    bool operator==(const KeyChange& other) const {
        return position == other.position && fifths == other.fifths;
    }
};

// Key changes in time order, the first at 0.
using KeyMap = std::vector<KeyChange>;

// The keys the file's key-signature events give. When tracks disagree at one time (a transposing
// instrument's written key beside the sounding key), the key that fits the sounding notes best wins,
// since the score is written at sounding pitch.
KeyMap keysFromEvents(const Performance& performance, const std::vector<PartNotes>& parts,
                      Units unitsPerQuarter);

// Signatures from six flats to five sharps: every set of seven pitch classes of a major scale once.
constexpr int fewestFifths = -6;
constexpr int mostFifths = 5;

// Lengths (in quarter notes) of the notes of each pitch class, C first.
using PitchClasses = std::array<double, 12>;

// How well each key signature's keys fit notes of these pitch classes (index fifths - fewestFifths): the
// better of the correlations of its major and its minor key's Aarden-Essen profiles with the weights.
using SignatureFits = std::array<double, mostFifths - fewestFifths + 1>;
SignatureFits fitSignatures(const PitchClasses& weights);

// Estimates one key for the whole piece: the signature of the major or minor key whose Aarden-Essen
// profile correlates best with the pitch classes weighted by length.
KeyMap estimateKey(const std::vector<PartNotes>& parts);

// The key in effect at `position`.
const KeyChange& keyAt(const KeyMap& keys, Units position);

} // namespace plim
