#pragma once

#include "DurationText.h"
#include "LyricText.h"
#include "TextOutput.h"
#include "kelvane/RecordFields.h"

#include <cstdint>

namespace kelvane {

// The number of the OutputBuffer hold that keeps a possible beam group back.
constexpr std::int32_t beamHold = 1;

// Writes the host's entries (notes, chords, rests) of one layer as GUIDO events, with ties, grace
// groups, lyrics, debug comments and, with optBeaming, explicit beam groups held back through hold
// 1 of the OutputBuffer until a second note shows that a group is real. An entry that begins a
// tuplet has the host's definition of it, which gives the exact lengths of the entries it covers.
class EntryWriter {
public:
    // Writes through output (not owned) with the option bits of optionWord, and lyrics with the
    // texts of lyrics.
    EntryWriter(TextOutput& output, std::uint32_t optionWord, const LyricTexts& lyrics)
        : output_(output), options_(optionWord), lyrics_(lyrics) {}

    // The key in effect for the entries that follow.
    void setKeyCode(std::int32_t keyCode) { keyCode_ = keyCode; }

    // Writes one Entry (146 host-owned bytes); may ask the host for pitches and lyrics.
    void writeEntry(const unsigned char* entry);

    // A new measure begins: no beam group and no tuplet is under way.
    void startMeasure();

    // Closes the beam groups still open at the end of a measure (called only with optBeaming).
    void endMeasure();

    // Closes the beam group still open in front of a gap (called only with optBeaming): the GUIDO
    // engine draws a beam over a filler to where the filler stands, far from the notes. The entries
    // after the gap begin no group of their own unless they say so.
    void endBeamGroup();

    // Closes the grace group still open when the sequence ends.
    void closeGraceGroup();

private:
    enum class BeamState { none, oneNote, group };
    // Where beam openings go: in front of what hold 1 kept back, or behind what was written.
    enum class BeamPlace { atHold, here };

    void writeDebugEntry(const EntryFields& entry);
    void startTuplet(std::int32_t entryNumber);
    void writeEntryDuration(const EntryFields& entry);
    void writeNotes(const unsigned char* entry, const EntryFields& fields);
    void writeNote(const EntryFields& entry, const unsigned char* note, bool chord, bool last);
    bool writeLyricOpening(const EntryFields& entry);
    void runBeamSteps(std::int32_t dura, std::uint32_t ef);
    void closeBeamGroup();
    void openBeams(int count, BeamPlace place);
    void writeBeamClosing(const char* closing);

    TextOutput& output_;
    std::uint32_t options_;
    const LyricTexts lyrics_;
    std::int32_t keyCode_ = 0;
    bool graceOpen_ = false;
    BeamState beamState_ = BeamState::none;
    bool subBeam_ = false;
    int openBeams_ = 0; // beam openings in the output that are not closed yet
    // The tuplet in force: its ratio and the notated host units of it not yet written.
    TupletRatio tuplet_;
    std::int64_t tupletLeft_ = 0;
};

} // namespace kelvane
