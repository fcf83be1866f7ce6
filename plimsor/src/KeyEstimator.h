#pragma once

#include "MeterMap.h"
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

// Signatures from six flats to six sharps (six of either hold the same pitch classes).
constexpr int fewestFifths = -6;
constexpr int mostFifths = 6;

// Lengths (in quarter notes) of the notes of each pitch class, C first.
using PitchClasses = std::array<double, 12>;

// How well each key signature's keys fit notes of these pitch classes (index fifths - fewestFifths): the
// better of the correlations of its major and its minor key's Aarden-Essen profiles with the weights.
using SignatureFits = std::array<double, mostFifths - fewestFifths + 1>;
SignatureFits fitSignatures(const PitchClasses& weights);

// The keys the music moves through, for spelling its notes: measure by measure, the major or minor key
// whose Aarden-Essen profile correlates best with the pitch classes (weighted by length) of the measure
// and those around it (less where those hold little sound), changing only where the new key fits better
// for long enough to pay for the change. Each key is given as its signature, with at most five
// accidentals or else six: sharps or flats as the last signature with accidentals before them, and at the
// start as F-sharp major and E-flat minor are written.
KeyMap followKeys(const std::vector<PartNotes>& parts, const std::vector<Measure>& measures);

// The key in effect at `position`.
const KeyChange& keyAt(const KeyMap& keys, Units position);

} // namespace plim
