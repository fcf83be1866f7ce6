#include "KeyEstimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <map>

namespace plim {

namespace {

// The key of a measure is told from its notes and those of this many measures on either side.
constexpr std::size_t keyWindow = 2;
// A change of key must fit the notes better by this much in all (in units of correlation, summed over the
// measures).
constexpr double keyChangeCost = 3;
// A measure's key is told from the notes of the measures around it, which hold at least this many quarter
// notes of sound in music that says enough (a melody alone says less and weighs less).
constexpr double keyEvidenceQuarters = 40;

// Aarden and Essen's key profiles (pitch-class frequencies in major and minor folk melodies), tonic first.
constexpr PitchClasses majorProfile = {17.7661,  0.145624, 14.9265,  0.160186, 19.8049,  11.3587,
                                       0.291248, 22.062,   0.145624, 8.15494,  0.232998, 4.95122};
constexpr PitchClasses minorProfile = {18.2648,  0.737619, 14.0499, 16.8599, 0.702494, 14.4362,
                                       0.702494, 18.6161,  4.56621, 1.93186, 7.37619,  1.75623};

PitchClasses histogram(const std::vector<PartNotes>& parts, double from, double to) {
    PitchClasses weights{};
    forEachPitchedNote(parts, [&](const Note& note) {
        if (note.onQuarters >= from && note.onQuarters < to)
            weights[static_cast<std::size_t>(note.pitch % 12)] += note.lengthQuarters;
    });
    return weights;
}

// The lengths of the notes that start in each measure, by pitch class (drums and grace notes aside).
std::vector<PitchClasses> pitchClassesPerMeasure(const std::vector<PartNotes>& parts,
                                                 const std::vector<Measure>& measures) {
    std::vector<PitchClasses> result(measures.size(), PitchClasses{});
    forEachPitchedNote(parts, [&](const Note& note) {
        const auto after = std::upper_bound(measures.begin(), measures.end(), note.on,
                                            [](Units on, const Measure& m) { return on < m.start; });
        const auto m = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, after - measures.begin() - 1));
        result[m][static_cast<std::size_t>(note.pitch % 12)] += note.lengthQuarters;
    });
    return result;
}

// The weights of the measures from `m - window` to `m + window`.
PitchClasses sumAround(const std::vector<PitchClasses>& perMeasure, std::size_t m, std::size_t window) {
    PitchClasses sum{};
    const std::size_t from = m > window ? m - window : 0;
    for (std::size_t k = from; k < std::min(perMeasure.size(), m + window + 1); ++k)
        for (std::size_t pc = 0; pc < 12; ++pc)
            sum[pc] += perMeasure[k][pc];
    return sum;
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

// The signature of the major key whose tonic is `pitchClass` (six accidentals as flats).
int fifthsOfMajor(int pitchClass) {
    // A fifth is 7 semitones and 7 * 7 is 1 modulo 12, so multiplying by 7 turns a pitch class
    // into its place on the circle of fifths: G (7) gives 1, F (5) gives 11 and so -1.
    const int v = (7 * pitchClass) % 12;
    return v >= 6 ? v - 12 : v;
}

// A major or minor key.
struct Key {
    int tonic = 0; // pitch class
    bool minor = false;
};

constexpr std::size_t keyCount = 24; // the major keys by tonic, then the minor keys

Key keyNumbered(std::size_t k) {
    return {static_cast<int>(k % 12), k >= 12};
}

// The signature a key is written with: F-sharp major with six sharps, E-flat minor with six flats, every
// other key with at most five accidentals.
int signatureOf(const Key& key) {
    const int fifths = fifthsOfMajor(key.minor ? (key.tonic + 3) % 12 : key.tonic);
    return fifths == -6 && !key.minor ? 6 : fifths;
}

double keyFit(const PitchClasses& weights, const Key& key) {
    return correlation(weights, key.minor ? minorProfile : majorProfile, key.tonic);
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

// Six accidentals are sharps or flats as the parallel key (the same tonic, the other mode) has them where
// the piece first plays it with fewer accidentals (E-flat minor after E-flat major keeps its tonic an E
// flat, F-sharp major beside F-sharp minor an F sharp); else as the nearest key before them with another
// signature has them; at the start of the piece, as F-sharp major and E-flat minor are written,
// whichever of those keys holds more of its measures there.
void writeSixAsTheKeyBefore(std::vector<int>& fifths, const std::vector<std::size_t>& keys) {
    std::array<int, keyCount> sideOf{}; // of each key's first signature with one to five accidentals
    for (std::size_t m = 0; m < fifths.size(); ++m)
        if (sideOf[keys[m]] == 0 && fifths[m] != 0 && std::abs(fifths[m]) != 6)
            sideOf[keys[m]] = fifths[m] > 0 ? 1 : -1;
    int side = 0; // of the last signature with accidentals
    for (std::size_t first = 0; first < fifths.size();) {
        if (std::abs(fifths[first]) != 6) {
            side = fifths[first] > 0 ? 1 : fifths[first] < 0 ? -1 : side;
            ++first;
            continue;
        }
        std::size_t end = first;
        int minorMeasures = 0;
        int parallelSide = 0;
        for (; end < fifths.size() && std::abs(fifths[end]) == 6; ++end) {
            minorMeasures += keyNumbered(keys[end]).minor ? 1 : -1;
            if (parallelSide == 0)
                parallelSide = sideOf[(keys[end] + 12) % keyCount];
        }
        const int runSide = parallelSide != 0 ? parallelSide : side != 0 ? side : minorMeasures > 0 ? -1 : 1;
        for (std::size_t m = first; m < end; ++m)
            fifths[m] = 6 * runSide;
        first = end;
    }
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
    fits.fill(-2);
    for (std::size_t k = 0; k < keyCount; ++k) {
        const Key key = keyNumbered(k);
        const int fifths = signatureOf(key);
        // Six flats and six sharps hold the same pitch classes, and so fit alike.
        for (int written : {fifths, std::abs(fifths) == 6 ? -fifths : fifths}) {
            double& fit = fits[static_cast<std::size_t>(written - fewestFifths)];
            fit = std::max(fit, keyFit(weights, key));
        }
    }
    return fits;
}

KeyMap followKeys(const std::vector<PartNotes>& parts, const std::vector<Measure>& measures) {
    const std::vector<PitchClasses> perMeasure = pitchClassesPerMeasure(parts, measures);
    // Best total fit of the measures so far ending in each key, and the key each came from.
    std::vector<std::array<std::size_t, keyCount>> from(measures.size());
    std::array<double, keyCount> total{};
    for (std::size_t m = 0; m < measures.size(); ++m) {
        const PitchClasses around = sumAround(perMeasure, m, keyWindow);
        double sounding = 0;
        for (double weight : around)
            sounding += weight;
        const double evidence = std::min(1.0, sounding / keyEvidenceQuarters);
        const std::size_t best =
            static_cast<std::size_t>(std::max_element(total.begin(), total.end()) - total.begin());
        std::array<double, keyCount> next{};
        for (std::size_t k = 0; k < keyCount; ++k) {
            const bool change = m > 0 && total[best] - keyChangeCost > total[k];
            from[m][k] = change ? best : k;
            next[k] =
                (change ? total[best] - keyChangeCost : total[k]) + evidence * keyFit(around, keyNumbered(k));
        }
        total = next;
    }
    // The keys of the measures, last first.
    std::vector<std::size_t> chosen(measures.size());
    std::size_t k = static_cast<std::size_t>(std::max_element(total.begin(), total.end()) - total.begin());
    for (std::size_t m = measures.size(); m > 0;) {
        --m;
        chosen[m] = k;
        k = from[m][k];
    }
    std::vector<int> fifths(measures.size());
    for (std::size_t m = 0; m < measures.size(); ++m)
        fifths[m] = signatureOf(keyNumbered(chosen[m]));
    writeSixAsTheKeyBefore(fifths, chosen);
    KeyMap keys;
    for (std::size_t m = 0; m < measures.size(); ++m)
        if (keys.empty() || keys.back().fifths != fifths[m])
            keys.push_back(KeyChange{measures[m].start, fifths[m]});
    if (keys.empty())
        keys.push_back(KeyChange{});
    keys.front().position = 0;
    return keys;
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
