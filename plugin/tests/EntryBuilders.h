#pragma once

#include "HostDouble.h"
#include "kelvane/FinaleHostApi.h"

#include <cstring>
#include <initializer_list>

namespace kelvane::test {

// A note in C major (tcd counted from c1): letter 'c' to 'b', octave as in GUIDO, semitones
// added to the natural key number.
inline NoteSpec pitch(char letter, int octave = 1, int semitones = 0, std::uint32_t flag = 0) {
    static const int naturals[] = {60, 62, 64, 65, 67, 69, 71};
    const int step = static_cast<int>(std::strchr("cdefgab", letter) - "cdefgab");
    NoteSpec note;
    note.tcd = step + 7 * (octave - 1);
    note.keyNumber = naturals[step] + 12 * (octave - 1) + semitones;
    note.flag = flag;
    return note;
}

// A note or chord entry played as notated.
inline EntrySpec notes(int number, int elldur, int dura, std::initializer_list<NoteSpec> chord,
                       std::uint32_t ef = 0) {
    EntrySpec entry;
    entry.number = number;
    entry.elldur = elldur;
    entry.dura = dura;
    entry.actdur = dura;
    entry.ef = ef | FINALE_EF_NOTE;
    entry.notes = chord;
    return entry;
}

inline EntrySpec note(int number, int elldur, int dura, NoteSpec n, std::uint32_t ef = 0) {
    return notes(number, elldur, dura, {n}, ef);
}

// A grace note: notated duration, played duration 0.
inline EntrySpec grace(int number, int elldur, int dura, NoteSpec n, std::uint32_t ef = 0) {
    EntrySpec entry = note(number, elldur, dura, n, ef);
    entry.actdur = 0;
    return entry;
}

// A rest: one note record in use, entry flags without the note bit.
inline EntrySpec rest(int number, int elldur, int dura, std::uint32_t ef = 0) {
    EntrySpec entry;
    entry.number = number;
    entry.elldur = elldur;
    entry.dura = dura;
    entry.actdur = dura;
    entry.ef = ef;
    entry.notes = {NoteSpec{}};
    return entry;
}

// An entry without any note record in use.
inline EntrySpec noNotes(int number, int elldur, int dura, std::uint32_t ef = 0) {
    EntrySpec entry = rest(number, elldur, dura, ef);
    entry.notes.clear();
    return entry;
}

constexpr int quarter = 1024;
constexpr int eighth = 512;
constexpr int half = 2048;
constexpr std::uint32_t beamStart = FINALE_EF_BEAM_START;
constexpr std::uint32_t secondaryBreak = FINALE_EF_SECONDARY_BREAK;
constexpr std::uint32_t hasLyric = FINALE_EF_LYRIC;
constexpr std::uint32_t tieBegin = FINALE_NOTE_TIE_BEGIN;
constexpr std::uint32_t tieEnd = FINALE_NOTE_TIE_END;

} // namespace kelvane::test
