#include "PitchSpeller.h"

#include <cstdlib>

namespace plim {

namespace {

int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int floorMod(int a, int b) {
    return a - b * floorDiv(a, b);
}

// The line-of-fifths position of the pitch class on the sharp side of the key: key + 6 .. key + 10
// for notes outside the scale, key - 1 .. key + 5 for notes of the scale.
int sharpSidePosition(int pitch, int fifths) {
    const int x = floorMod(7 * pitch, 12);
    return fifths - 1 + floorMod(x - (fifths - 1), 12);
}

// For a note outside the scale, by its sharp-side position above the key signature (6 .. 10): whether
// the sharp spelling is the usual one. Major: #4, #1, #5 sharp; b3, b7 flat. Minor (tonic at +3):
// raised 6th, raised 7th, major 3rd and #4 sharp; the flat 2nd flat.
bool usualSharp(int degree, bool minor) {
    static const bool majorSharp[5] = {true, true, true, false, false};
    static const bool minorSharp[5] = {true, true, true, true, false};
    return (minor ? minorSharp : majorSharp)[degree - 6];
}

class VoiceSpeller {
public:
    VoiceSpeller(PartNotes& part, const KeyMap& keys) : part_(part), keys_(keys) {}

    void spell(Voice& voice) {
        for (std::size_t k = 0; k < voice.chords.size(); ++k) {
            const Chord& chord = voice.chords[k];
            const KeyChange& key = keyAt(keys_, chord.on);
            const Chord* previous = k > 0 ? &voice.chords[k - 1] : nullptr;
            const Chord* next = k + 1 < voice.chords.size() ? &voice.chords[k + 1] : nullptr;
            for (std::size_t i : chord.notes)
                spellNote(part_.notes[i], key, previous, next);
            for (std::size_t g : chord.graces)
                spellNote(part_.notes[g], key, previous, &chord);
        }
    }

private:
    // Semitone step from `pitch` to the nearest note of `chord` a semitone away: +1, -1 or 0.
    int semitoneTo(const Chord* chord, int pitch) const {
        if (chord == nullptr)
            return 0;
        for (std::size_t i : chord->notes) {
            const int step = part_.notes[i].pitch - pitch;
            if (std::abs(step) == 1)
                return step;
        }
        return 0;
    }

    void spellNote(Note& note, const KeyChange& key, const Chord* previous, const Chord* next) const {
        const int sharpSide = sharpSidePosition(note.pitch, key.fifths);
        const int degree = sharpSide - key.fifths;
        bool sharp = true;
        if (degree >= 6) {
            const int onward = semitoneTo(next, note.pitch);
            const int from = -semitoneTo(previous, note.pitch);
            if (onward != 0)
                sharp = onward > 0;
            else if (from != 0)
                sharp = from > 0;
            else
                sharp = usualSharp(degree, key.minor);
        }
        note.spelling = spellingAt(note.pitch, sharp ? sharpSide : sharpSide - 12);
    }

    PartNotes& part_;
    const KeyMap& keys_;
};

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

void spellPitches(PartNotes& part, const KeyMap& keys) {
    VoiceSpeller speller(part, keys);
    for (Voice& voice : part.voices)
        speller.spell(voice);
}

} // namespace plim
