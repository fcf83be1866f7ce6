#pragma once

#include "Record.h"

#include <array>
#include <cstdint>

namespace vostrel {

enum class NoteKind : std::int8_t { regular = 0, cue = 1, grace = 2 };

// Group states of a note in a chord, a cue group or a grace group.
enum GroupState : int { groupNone = 0, groupBegin = 1, groupPart = 2, groupEnd = 3, groupSingle = 4 };

// Applies a group state: begin on end, or end on begin, gives single; anything else is stored.
void applyGroupState(int& state, int value);

constexpr int slurSlots = 4;
constexpr int beamColumns = 6;

// What note parsing carries from one line of a file to the next, and how it reads the beam columns.
struct NoteReading {
    // Duration of the last regular note, rest or chord tone read; a chord tone with blank duration
    // columns takes it. -1 before the first.
    int lastNoteDuration = -1;
    // Whether the beam codes are counted and checked; when not, a note opens and closes no beams.
    bool beamCodesRead = true;
};

// A note, rest, cue note, grace note or further note of a chord.
class NoteRecord : public Record {
public:
    NoteRecord() : Record(RecordKind::note) {}

    // Reads the note's columns as the next line of a file, taking and updating what the lines before
    // left in reading; 0 to go on, -1 to stop reading.
    int parse(const char* line, NoteReading& reading);
    // Reads the note's columns as the first note line of a file, with the beam codes read.
    int parse(const char* line) override;
    void describe(std::FILE* out) const override;
    int writeGuido(GmnWriter& writer, WriteContext& context) const override;

    // 0 for a rest; otherwise a number from 1 to 399 that two notes share exactly when letter, octave
    // and alteration agree.
    int pitchKey() const;
    // True when the note carries a tie mark (column 9 or the notations).
    bool isTied() const { return notationTie_ || tieFlag_; }
    bool isRest() const { return pitchLetter_ == 'r'; }

    char pitchLetter() const { return pitchLetter_; }
    int alteration() const { return alteration_; }
    int octave() const { return octave_; }
    int duration() const { return duration_; }
    NoteKind noteKind() const { return noteKind_; }
    char graceType() const { return graceType_; }
    bool tieFlag() const { return tieFlag_; }
    bool chordTone() const { return chordTone_; }
    char noteType() const { return noteType_; }
    int dots() const { return dots_; }
    char accidental() const { return accidental_; }
    char stem() const { return stem_; }
    int staff() const { return staff_; }
    const std::array<char, beamColumns>& beamCodes() const { return beamCodes_; }
    bool notationTie() const { return notationTie_; }
    bool slurBegin(int slot) const { return slurBegin_[slot]; }
    bool slurEnd(int slot) const { return slurEnd_[slot]; }
    int beamCount() const { return beamCount_; }
    int beamChange() const { return beamChange_; }

    int chordState() const { return chordState_; }
    void applyChordState(int state) { applyToMember(chordState_, state); }
    NoteRecord* nextChordNote() const { return nextChordNote_; }
    void setNextChordNote(NoteRecord* note) { nextChordNote_ = note; }
    int chordDuration() const { return chordDuration_; }
    void setChordDuration(int duration) { chordDuration_ = duration; }
    int chordLabel() const { return chordLabel_; }
    void setChordLabel(int label) { chordLabel_ = label; }
    // True for the notes of a chord group after its first (states part and end): they share the first
    // note's start and extent, and carry no beam codes.
    bool isFurtherChordTone() const { return chordState_ == groupPart || chordState_ == groupEnd; }
    // Time the note takes: the chord's longest duration inside a chord, else its own duration.
    int span() const { return chordState_ != groupNone ? chordDuration_ : duration_; }
    std::int64_t extent() const { return time() + span(); }

    int slurId(int slot) const { return slurIds_[slot]; }
    void setSlurId(int slot, int id) { slurIds_[slot] = id; }
    // Withdraws a slur begin that could not be given an id, so that no begin tag is written for it.
    void dropSlurBegin(int slot) { slurBegin_[slot] = false; }
    int tieBeginId() const { return tieBeginId_; }
    void setTieBeginId(int id) { tieBeginId_ = id; }
    int tieEndId() const { return tieEndId_; }
    void setTieEndId(int id) { tieEndId_ = id; }
    int cueState() const { return cueState_; }
    void applyCueState(int state) { applyToMember(cueState_, state); }
    int graceState() const { return graceState_; }
    void applyGraceState(int state) { applyToMember(graceState_, state); }
    int beamDelta() const { return beamDelta_; }
    void setBeamDelta(int delta) { beamDelta_ = static_cast<std::int8_t>(delta); }

private:
    // Applies a group state to a member that keeps it in one byte.
    static void applyToMember(std::int8_t& member, int value) {
        int state = member;
        applyGroupState(state, value);
        member = static_cast<std::int8_t>(state);
    }

    int parseRegularColumns(const char* line, int& lastNoteDuration);
    int parseCueOrGraceColumns(const char* line);
    int parseSharedColumns(const char* line, bool beamCodesRead);
    int parsePitch(const char* field);
    void parseBeamCodes();
    int parseNotations(const char* line);

    // Members whose values the format bounds to a few bits (states, signs, digits, counts of the six
    // beam columns) are kept in one byte each. The members are grouped by width, the bytes first, so
    // that they follow the base's last byte with no padding: the records are most of a conversion's
    // memory, and every pass over a list reads them.
    char pitchLetter_ = 'A';
    std::int8_t alteration_ = 0;
    std::int8_t octave_ = 0;
    NoteKind noteKind_ = NoteKind::regular;
    char graceType_ = '0';
    bool tieFlag_ = false;
    bool chordTone_ = false;
    char noteType_ = ' ';
    std::int8_t dots_ = 0;
    char accidental_ = ' ';
    char stem_ = ' ';
    std::int8_t staff_ = 0;
    std::array<char, beamColumns> beamCodes_{' ', ' ', ' ', ' ', ' ', ' '};
    bool notationTie_ = false;
    std::array<bool, slurSlots> slurBegin_{};
    std::array<bool, slurSlots> slurEnd_{};
    std::int8_t beamCount_ = 0;
    std::int8_t beamChange_ = 0;
    std::int8_t beamDelta_ = 0;
    std::int8_t chordState_ = groupNone;
    std::int8_t cueState_ = groupNone;
    std::int8_t graceState_ = groupNone;
    int duration_ = 0;
    int chordDuration_ = 0;
    int chordLabel_ = -1;
    std::array<int, slurSlots> slurIds_{};
    int tieBeginId_ = 0;
    int tieEndId_ = 0;
    NoteRecord* nextChordNote_ = nullptr;
};

// The note record behind a record, or null for any other kind.
inline NoteRecord* asNote(Record* record) {
    return record->kind() == RecordKind::note ? static_cast<NoteRecord*>(record) : nullptr;
}
inline const NoteRecord* asNote(const Record* record) {
    return record->kind() == RecordKind::note ? static_cast<const NoteRecord*>(record) : nullptr;
}

} // namespace vostrel
