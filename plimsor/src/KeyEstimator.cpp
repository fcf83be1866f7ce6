/*
 * Finds key signatures in two ways: from the file's own events, or by estimate from the notes
 * alone. Both start from a histogram of sounding length per pitch class; events that compete at
 * one tick are judged by the share of notes on their scale, the estimate by correlation with major
 * and minor profiles. Signatures are counted in fifths, and arrays over them are indexed from the
 * flattest one.
 */
#include "KeyEstimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace plim {

namespace {

// Aarden and Essen's key profiles (pitch-class frequencies in major and minor folk melodies), tonic first.
constexpr PitchClasses majorProfile = {17.7661,  0.145624, 14.9265,  0.160186, 19.8049,  11.3587,
                                       0.291248, 22.062,   0.145624, 8.15494,  0.232998, 4.95122};
constexpr PitchClasses minorProfile = {18.2648,  0.737619, 14.0499, 16.8599, 0.702494, 14.4362,
                                       0.702494, 18.6161,  4.56621, 1.93186, 7.37619,  1.75623};

// A note counts with its full length in the span where it starts, even if it sounds past `to`. The
// range is half open, so a note on a boundary belongs to the later span only.
PitchClasses histogram(const std::vector<PartNotes>& parts, double from, double to) {
    PitchClasses weights{};
    for (const PartNotes& part : parts) {
        if (part.info.drums)
            continue;
        for (const Note& note : part.notes)
            if (!note.grace && note.onQuarters >= from && note.onQuarters < to)
                weights[static_cast<std::size_t>(note.pitch % 12)] += note.lengthQuarters;
    }
    return weights;
}

// Pearson correlation of the weights, rotated so that `tonic` meets the profile's first entry: for
// tonic 7, the weight of G is paired with profile[0]. Without notes, or with equal weights
// throughout, the variance is 0 and the result is 0 instead of a division by zero.
double correlation(const PitchClasses& weights, const PitchClasses& profile, int tonic) {
    double meanW = 0;
    double meanP = 0;
    for (int i = 0; i < 12; ++i) {
        meanW += weights[static_cast<std::size_t>(i)] / 12;
        meanP += profile[static_cast<std::size_t>(i)] / 12;
    }
    double cross = 0;
    double varW = 0;
    double varP = 0;
    for (int i = 0; i < 12; ++i) {
        const double w = weights[static_cast<std::size_t>((i + tonic) % 12)] - meanW;
        const double p = profile[static_cast<std::size_t>(i)] - meanP;
        cross += w * p;
        varW += w * w;
        varP += p * p;
    }
    return varW > 0 ? cross / std::sqrt(varW * varP) : 0.0;
}

// Key signature of the major key whose tonic is `pitchClass`; six accidentals are written as flats.
int fifthsOfMajor(int pitchClass) {
    // A fifth is 7 semitones and 7 * 7 is 1 modulo 12, so multiplying by 7 turns a pitch class
    // into its place on the circle of fifths: G (7) gives 1, F (5) gives 11 and so -1.
    const int v = (7 * pitchClass) % 12;
    return v >= 6 ? v - 12 : v;
}

// Share of the weight that lies on the scale of the key signature `fifths`.
double diatonicShare(const PitchClasses& weights, int fifths) {
    double inside = 0;
    double total = 0;
    // A major scale is seven neighbours on the line of fifths, from one below the tonic to five
    // above; for 0 that is F C G D A E B. The second modulo brings negative places back into 0 to
    // 11.
    for (int x = fifths - 1; x <= fifths + 5; ++x)
        inside += weights[static_cast<std::size_t>(((7 * x) % 12 + 12) % 12)];
    for (double w : weights)
        total += w;
    return total > 0 ? inside / total : 0.0;
}

} // namespace

KeyMap keysFromEvents(const Performance& performance, const std::vector<PartNotes>& parts,
                      Units unitsPerQuarter) {
    std::map<std::int64_t, std::vector<KeySignatureEvent>> byTick;
    for (const KeySignatureEvent& event : performance.keySignatures)
        byTick[event.tick].push_back(event);
    KeyMap keys;
    const double ticksPerQuarter = performance.ticksPerQuarter;
    for (auto it = byTick.begin(); it != byTick.end(); ++it) {
        const auto next = std::next(it);
        const double from = static_cast<double>(it->first) / ticksPerQuarter;
        // An event's span runs to the next tick that has events; the last one is open-ended.
        const double to = next == byTick.end() ? 1e300 : static_cast<double>(next->first) / ticksPerQuarter;
        const PitchClasses weights = histogram(parts, from, to);
        const KeySignatureEvent* best = &it->second.front();
        // The strict comparison keeps the first event on equal shares, as when no notes start in
        // the span.
        for (const KeySignatureEvent& candidate : it->second)
            if (diatonicShare(weights, candidate.fifths) > diatonicShare(weights, best->fifths))
                best = &candidate;
        const KeyChange change{ticksToUnits(it->first, performance.ticksPerQuarter, unitsPerQuarter),
                               best->fifths};
        if (keys.empty() || keys.back().fifths != change.fifths)
            keys.push_back(change);
    }
    // The map must cover the piece from 0, so a missing or late first event gets a signature
    // without accidentals in front of it.
    if (keys.empty() || keys.front().position != 0)
        keys.insert(keys.begin(), KeyChange{});
    return keys;
}

SignatureFits fitSignatures(const PitchClasses& weights) {
    SignatureFits fits;
    // Lower than any correlation can be, so the first real value always replaces it.
    fits.fill(-2);
    for (int tonic = 0; tonic < 12; ++tonic) {
        double& major = fits[static_cast<std::size_t>(fifthsOfMajor(tonic) - fewestFifths)];
        major = std::max(major, correlation(weights, majorProfile, tonic));
        // A minor key shares the signature of the major key three semitones higher: A minor (9)
        // looks up C major (0).
        double& minor = fits[static_cast<std::size_t>(fifthsOfMajor((tonic + 3) % 12) - fewestFifths)];
        minor = std::max(minor, correlation(weights, minorProfile, tonic));
    }
    return fits;
}

KeyMap estimateKey(const std::vector<PartNotes>& parts) {
    const SignatureFits fits = fitSignatures(histogram(parts, -1, 1e300));
    int best = 0; // without notes (all fits alike), no accidentals
    for (int fifths = fewestFifths; fifths <= mostFifths; ++fifths)
        if (fits[static_cast<std::size_t>(fifths - fewestFifths)] >
            fits[static_cast<std::size_t>(best - fewestFifths)])
            best = fifths;
    return {KeyChange{0, best}};
}

// The change just before the first later one is in effect, so a change already holds at its own
// position: with changes at 0 and 96, position 95 gets the first and 96 the second. `keys` must be
// sorted and not empty; a position ahead of the first change gets the first.
const KeyChange& keyAt(const KeyMap& keys, Units position) {
    auto it = std::upper_bound(keys.begin(), keys.end(), position,
                               [](Units p, const KeyChange& k) { return p < k.position; });
    return it == keys.begin() ? keys.front() : *std::prev(it);
}

} // namespace plim
