#include "PitchSpeller.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace plim {

namespace {

// Weights of the spelling costs, on the line of fifths.
constexpr double centreWeight = 1.0;     // distance from the running centre
constexpr double keyWeight = 1.0;        // per fifth outside the key's scale
constexpr double outsideScaleCost = 1.0; // for being outside the key's scale at all
constexpr double spreadWeight = 1.0;     // extent of the onset's notes
constexpr double semitoneWeight = 5.0;   // against a semitone step spelled the wrong way round
constexpr double doubleWeight = 10.0;    // against double sharps and flats
constexpr double memoryQuarters = 2.0;   // the running centre forgets with this time constant
constexpr double startingWeight = 2.0;   // the key's centre counts as this many quarter notes at the start
// Centre of a key's scale: two fifths above the signature's major tonic, a hair to the sharp side so that
// the augmented fifth wins its tie with the minor sixth.
constexpr double keyCentreOffset = 2.1;
// Onsets with more pitch classes than this are spelled one class at a time.
constexpr std::size_t jointLimit = 8;

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int floorMod(int a, int b) {
    return a - b * floorDiv(a, b);
}

// The two line-of-fifths positions of the pitch class nearest to `centre`, nearest first.
std::pair<int, int> positionsNear(int pitch, double centre) {
    const int x = floorMod(7 * pitch, 12);
    const int below = x + 12 * floorDiv(static_cast<int>(std::floor(centre)) - x, 12);
    const int above = below + 12;
    return std::fabs(below - centre) <= std::fabs(above - centre) ? std::make_pair(below, above)
                                                                  : std::make_pair(above, below);
}

bool isDouble(int position) {
    return position > 12 || position < -8;
}

struct Item {
    Note* note;
    Units on;
    double length;
    // +1: the sharper spelling makes a minor second of the step to the next note of its voice, a
    // semitone higher (or, weighing half as much, of the step from the previous note a semitone higher);
    // -1: the flatter one does; 0: no semitone step either way.
    int lean;
    double leanWeight;
};

int semitoneStep(const PartNotes& part, const Chord* chord, int pitch) {
    if (chord == nullptr)
        return 0;
    for (std::size_t i : chord->notes) {
        const int step = part.notes[i].pitch - pitch;
        if (std::abs(step) == 1)
            return step;
    }
    return 0;
}

std::vector<Item> collectItems(std::vector<PartNotes>& parts) {
    std::vector<Item> items;
    for (PartNotes& part : parts) {
        if (part.info.drums)
            continue;
        for (const Voice& voice : part.voices)
            for (std::size_t k = 0; k < voice.chords.size(); ++k) {
                const Chord& chord = voice.chords[k];
                const Chord* previous = k > 0 ? &voice.chords[k - 1] : nullptr;
                const Chord* next = k + 1 < voice.chords.size() ? &voice.chords[k + 1] : nullptr;
                for (std::size_t i : chord.notes) {
                    Note& note = part.notes[i];
                    int lean = semitoneStep(part, next, note.pitch);
                    double leanWeight = semitoneWeight;
                    if (lean == 0) {
                        lean = semitoneStep(part, previous, note.pitch);
                        leanWeight = 0.5 * semitoneWeight;
                    }
                    items.push_back({&note, chord.on, note.lengthQuarters, lean, leanWeight});
                }
            }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.on < b.on; });
    return items;
}

class Speller {
public:
    Speller(const KeyMap& keys, Units unitsPerQuarter) : keys_(keys), unitsPerQuarter_(unitsPerQuarter) {}

    // Spells the notes of one onset and moves the centre towards them.
    void spellOnset(const std::vector<Item*>& onset) {
        const Units on = onset.front()->on;
        fifths_ = keyAt(keys_, on).fifths;
        keyCentre_ = fifths_ + keyCentreOffset;
        if (!started_) {
            centre_ = keyCentre_;
            weight_ = startingWeight;
            started_ = true;
        }
        weight_ *= std::exp(-static_cast<double>(on - lastOn_) / static_cast<double>(unitsPerQuarter_) /
                            memoryQuarters);
        lastOn_ = on;

        std::map<int, std::pair<int, int>> classes; // pitch class -> its two nearest positions
        for (const Item* item : onset)
            classes.emplace(floorMod(item->note->pitch, 12), positionsNear(item->note->pitch, centre_));
        std::map<int, int> chosen;
        if (classes.size() <= jointLimit)
            chooseJointly(onset, classes, chosen);
        else
            for (const auto& [pc, positions] : classes)
                chosen[pc] = positions.first;

        double sum = 0;
        double length = 0;
        for (Item* item : onset) {
            const int position = chosen[floorMod(item->note->pitch, 12)];
            item->note->spelling = spellingAt(item->note->pitch, position);
            sum += position * item->length;
            length += item->length;
        }
        centre_ = (centre_ * weight_ + sum) / (weight_ + length);
        weight_ += length;
    }

private:
    // Notes of the key's scale cost nothing; others cost a step plus their distance from the scale.
    double keyCost(int position) const {
        const int below = fifths_ - 1 - position;
        const int above = position - (fifths_ + 5);
        const int outside = std::max({0, below, above});
        return outside == 0 ? 0.0 : outsideScaleCost + keyWeight * outside;
    }

    double itemCost(const Item& item, int position, int other) const {
        double cost = centreWeight * std::fabs(position - centre_) + keyCost(position);
        if (item.lean != 0 && (item.lean > 0) != (position > other))
            cost += item.leanWeight;
        if (isDouble(position) && !isDouble(other))
            cost += doubleWeight;
        return cost;
    }

    void chooseJointly(const std::vector<Item*>& onset, const std::map<int, std::pair<int, int>>& classes,
                       std::map<int, int>& chosen) const {
        std::vector<int> pcs;
        for (const auto& entry : classes)
            pcs.push_back(entry.first);
        double best = std::numeric_limits<double>::infinity();
        for (unsigned mask = 0; mask < (1u << pcs.size()); ++mask) {
            std::map<int, int> trial;
            int low = std::numeric_limits<int>::max();
            int high = std::numeric_limits<int>::min();
            for (std::size_t i = 0; i < pcs.size(); ++i) {
                const auto& positions = classes.at(pcs[i]);
                const int position = (mask >> i) & 1u ? positions.second : positions.first;
                trial[pcs[i]] = position;
                low = std::min(low, position);
                high = std::max(high, position);
            }
            double cost = spreadWeight * (high - low);
            for (const Item* item : onset) {
                const auto& positions = classes.at(floorMod(item->note->pitch, 12));
                const int position = trial[floorMod(item->note->pitch, 12)];
                cost += itemCost(*item, position,
                                 position == positions.first ? positions.second : positions.first);
            }
            if (cost < best) {
                best = cost;
                chosen = trial;
            }
        }
    }

    const KeyMap& keys_;
    Units unitsPerQuarter_;
    double centre_ = 0;
    double keyCentre_ = 0;
    int fifths_ = 0;
    double weight_ = 0;
    Units lastOn_ = 0;
    bool started_ = false;
};

int positionOf(const Spelling& spelling) {
    static const int positions[7] = {0, 2, 4, -1, 1, 3, 5}; // C D E F G A B
    return positions[spelling.step] + 7 * spelling.alter;
}

// A grace note takes the spelling nearest to the note it leads into; a semitone step into it is
// spelled as a minor second (sharper going up, flatter going down); no double accidental where a
// single one or none will do.
void spellGraceNotes(PartNotes& part) {
    for (const Voice& voice : part.voices)
        for (const Chord& chord : voice.chords)
            for (std::size_t g : chord.graces) {
                Note& grace = part.notes[g];
                const Note& target = part.notes[chord.notes.front()];
                const auto [near, far] = positionsNear(grace.pitch, positionOf(target.spelling));
                const int step = target.pitch - grace.pitch;
                int position = near;
                if (std::abs(step) == 1 && (step > 0) != (near > far))
                    position = far;
                if (isDouble(position) && !isDouble(position == near ? far : near))
                    position = position == near ? far : near;
                grace.spelling = spellingAt(grace.pitch, position);
            }
}

// Drum sounds go where drum parts usually write them on a five-line staff (by General MIDI number);
// any other sound is written at its own pitch, with sharps.
void spellDrums(PartNotes& part) {
    const Spelling f4{3, 0, 1}, a4{5, 0, 1}, c5{0, 0, 2}, d5{1, 0, 2}, e5{2, 0, 2}, f5{3, 0, 2}, g5{4, 0, 2},
        a5{5, 0, 2};
    const std::map<int, Spelling> places = {
        {35, f4}, {36, f4},                      // bass drums
        {37, c5}, {38, c5}, {39, c5}, {40, c5},  // side stick, snares, hand clap
        {41, a4}, {43, a4},                      // floor toms
        {45, d5}, {47, d5},                      // mid toms
        {48, e5}, {50, e5},                      // high toms
        {42, g5}, {44, g5}, {46, g5},            // hi-hats
        {51, f5}, {53, f5}, {59, f5},            // ride cymbals
        {49, a5}, {52, a5}, {55, a5}, {57, a5}}; // crash, Chinese and splash cymbals
    for (Note& note : part.notes) {
        const auto place = places.find(note.pitch);
        note.spelling = place != places.end()
                            ? place->second
                            : spellingAt(note.pitch, positionsNear(note.pitch, keyCentreOffset).first);
    }
}

} // namespace

Spelling spellingAt(int pitch, int lineOfFifths) {
    static const int letters[7] = {3, 0, 4, 1, 5, 2, 6}; // F C G D A E B as steps from C
    static const int naturals[7] = {0, 2, 4, 5, 7, 9, 11};
    Spelling s;
    s.step = letters[floorMod(lineOfFifths + 1, 7)];
    s.alter = floorDiv(lineOfFifths + 1, 7);
    s.octave = floorDiv(pitch - s.alter - naturals[s.step], 12) - 4;
    return s;
}

void spellPitches(std::vector<PartNotes>& parts, const KeyMap& keys, Units unitsPerQuarter) {
    std::vector<Item> items = collectItems(parts);
    Speller speller(keys, unitsPerQuarter);
    for (std::size_t first = 0; first < items.size();) {
        std::size_t last = first;
        std::vector<Item*> onset;
        while (last < items.size() && items[last].on == items[first].on)
            onset.push_back(&items[last++]);
        speller.spellOnset(onset);
        first = last;
    }
    for (PartNotes& part : parts) {
        if (part.info.drums)
            spellDrums(part);
        else
            spellGraceNotes(part);
    }
}

} // namespace plim
