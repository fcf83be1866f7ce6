#include "NoteRecord.h"

#include "Columns.h"
#include "EditionMarks.h"
#include "GmnWriter.h"
#include "WriteContext.h"

#include <cstdint>
#include <cstring>

namespace vostrel {

namespace {

const char slurBeginMarks[] = "([{z";
const char slurEndMarks[] = ")]}x";

// A note type and its value as a fraction of a whole note, before dots.
struct NotatedValue {
    char noteType;
    int numerator;
    int denominator;
};

const NotatedValue notatedValues[] = {
    {'z', 1, 256}, {'1', 1, 256}, {'y', 1, 128}, {'2', 1, 128}, {'x', 1, 64}, {'3', 1, 64}, {'t', 1, 32},
    {'4', 1, 32},  {'s', 1, 16},  {'5', 1, 16},  {'e', 1, 8},   {'6', 1, 8},  {'q', 1, 4},  {'7', 1, 4},
    {'h', 1, 2},   {'8', 1, 2},   {'w', 1, 1},   {'9', 1, 1},   {'B', 2, 1},  {'L', 2, 1},
};

// The notated value of a note type. A blank type, and the types "A" and "b" that have no value of
// their own, give the real duration, so that the note is written without a display duration.
void notatedValue(char noteType, int duration, std::int64_t whole, std::int64_t& numerator,
                  std::int64_t& denominator) {
    for (const NotatedValue& value : notatedValues) {
        if (value.noteType == noteType) {
            numerator = value.numerator;
            denominator = value.denominator;
            return;
        }
    }
    numerator = duration;
    denominator = whole;
}

} // namespace

void applyGroupState(int& state, int value) {
    if ((value == groupBegin && state == groupEnd) || (value == groupEnd && state == groupBegin))
        state = groupSingle;
    else
        state = value;
}

// Gives each parsed pitch its own number, with 0 kept for rests. Letters and octaves 0 to 9 span
// less than 80, so alterations cannot overlap: C4 gives 67 + 32 + 0 + 96 = 195, and the lowest
// pitch, A0 with two flats, gives 65 - 160 + 96 = 1.
int NoteRecord::pitchKey() const {
    if (isRest())
        return 0;
    return pitchLetter_ + 8 * octave_ + 80 * alteration_ + 96;
}

// Parses a line on its own: what it leaves in the reading is dropped, so no duration passes to a
// later line.
int NoteRecord::parse(const char* line) {
    NoteReading first;
    return parse(line, first);
}

int NoteRecord::parse(const char* line, NoteReading& reading) {
    const char first = columnAt(line, 1);
    const int result = (first == 'c' || first == 'g') ? parseCueOrGraceColumns(line)
                                                      : parseRegularColumns(line, reading.lastNoteDuration);
    if (result != 0)
        return result;
    return parseSharedColumns(line, reading.beamCodesRead);
}

int NoteRecord::parseRegularColumns(const char* line, int& lastNoteDuration) {
    noteKind_ = NoteKind::regular;
    chordTone_ = columnAt(line, 1) == ' ';
    const int pitchColumn = chordTone_ ? 2 : 1;
    if (parsePitch(fieldAt(line, pitchColumn)) != 0 && reportStops(MessageId::pitchInformation, pitchColumn))
        return -1;
    if (parseNumber3(fieldAt(line, 6), duration_) != 0) {
        if (chordTone_ && lastNoteDuration != -1 && isBlank(fieldAt(line, 6), 3))
            duration_ = lastNoteDuration;
        else if (reportStops(MessageId::duration, 6))
            return -1;
    }
    lastNoteDuration = duration_;
    const char tie = columnAt(line, 9);
    if (tie != '-' && tie != ' ' && reportStops(MessageId::tieFlag, 9))
        return -1;
    tieFlag_ = tie == '-';
    return 0;
}

int NoteRecord::parseCueOrGraceColumns(const char* line) {
    noteKind_ = columnAt(line, 1) == 'c' ? NoteKind::cue : NoteKind::grace;
    chordTone_ = columnAt(line, 2) == ' ';
    const int pitchColumn = chordTone_ ? 3 : 2;
    if (parsePitch(fieldAt(line, pitchColumn)) != 0 && reportStops(MessageId::pitchInformation, pitchColumn))
        return -1;
    for (int column = pitchColumn + 4; column <= 7; ++column) {
        if (columnAt(line, column) != ' ' && reportStops(MessageId::parseError, column))
            return -1;
    }
    if (isOneOf(columnAt(line, 8), "0123456789A"))
        graceType_ = columnAt(line, 8);
    else if (reportStops(MessageId::noteType, 8))
        return -1;
    if (columnAt(line, 9) != ' ' && reportStops(MessageId::parseError, 9))
        return -1;
    duration_ = 0;
    return 0;
}

// Reads a letter, up to two "#" or "f", an octave digit and blanks from a four-column field;
// returns -1 on anything else. Reports nothing itself, as only the caller knows the column.
int NoteRecord::parsePitch(const char* field) {
    if (!isOneOf(field[0], "ABCDEFGr"))
        return -1;
    pitchLetter_ = field[0];
    // A rest is compared over five characters, one more than the pitch field, and leaves
    // alteration_ and octave_ unchanged.
    if (pitchLetter_ == 'r')
        return std::strncmp(field, "rest ", 5) == 0 ? 0 : -1;
    alteration_ = 0;
    int next = 1;
    if (field[1] == '#') {
        alteration_ = field[2] == '#' ? 2 : 1;
        next += alteration_;
    } else if (field[1] == 'f') {
        alteration_ = field[2] == 'f' ? -2 : -1;
        // Subtracting a negative alteration moves forward: for "Cff4", next goes from 1 to 3,
        // where the octave stands.
        next -= alteration_;
    }
    if (!isDigit(field[next]))
        return -1;
    octave_ = field[next] - '0';
    // The blanks left depend on the accidentals: "C4" must be followed by two, "C#4" by one,
    // "Cff4" by none.
    return isBlank(field + next + 1, 3 - next) ? 0 : -1;
}

int NoteRecord::parseSharedColumns(const char* line, bool beamCodesRead) {
    if (!isBlank(fieldAt(line, 10), 3) && reportStops(MessageId::parseError, 10))
        return -1;
    parseCommonColumns(line);
    if (isOneOf(columnAt(line, 17), " LbwhqestxyzBA987654321"))
        noteType_ = columnAt(line, 17);
    else if (reportStops(MessageId::noteType, 17))
        return -1;
    switch (columnAt(line, 18)) {
    case ' ':
        dots_ = 0;
        break;
    case '.':
        dots_ = 1;
        break;
    case ':':
        dots_ = 2;
        break;
    default:
        if (reportStops(MessageId::dots, 18))
            return -1;
    }
    if (isOneOf(columnAt(line, 19), " #nfxX&SF"))
        accidental_ = columnAt(line, 19);
    else if (reportStops(MessageId::notatedAccidentals, 19))
        return -1;
    if (isOneOf(columnAt(line, 23), "du "))
        stem_ = columnAt(line, 23);
    else if (reportStops(MessageId::stemDirection, 23))
        return -1;
    switch (columnAt(line, 24)) {
    case ' ':
        staff_ = 0;
        break;
    case '1':
        staff_ = 1;
        break;
    case '2':
        staff_ = 2;
        break;
    default:
        if (reportStops(MessageId::staffAssignment, 24))
            return -1;
    }
    if (columnAt(line, 25) != ' ' && reportStops(MessageId::parseError, 25))
        return -1;
    for (int k = 0; k < beamColumns; ++k) {
        const char code = columnAt(line, 26 + k);
        if (!isOneOf(code, " [=]/\\") && reportStops(MessageId::beamCode, 26 + k))
            return -1;
        beamCodes_[k] = code;
    }
    beamCount_ = 0;
    beamChange_ = 0;
    if (beamCodesRead)
        parseBeamCodes();
    return parseNotations(line);
}

// A well-formed field is a run of "=" followed by a run of "[" or of "]", from column 26 on. Faults
// are warnings; the walk goes on after each.
void NoteRecord::parseBeamCodes() {
    int counted = 0;
    for (int k = 0; k < beamColumns; ++k) {
        const char code = beamCodes_[k];
        const int column = 26 + k;
        if (!isOneOf(code, "[=]"))
            continue;
        if (counted != k) {
            reportStops(MessageId::unclearBeamSyntax, column);
            continue;
        }
        ++counted;
        if (code == '[') {
            if (beamChange_ < 0) {
                reportStops(MessageId::unclearBeamSyntax, column);
            } else {
                ++beamChange_;
                ++beamCount_;
            }
        } else if (code == ']') {
            if (beamChange_ > 0)
                reportStops(MessageId::unclearBeamSyntax, column);
            else
                --beamChange_;
        } else {
            ++beamCount_;
            if (beamChange_ != 0)
                reportStops(MessageId::unclearBeamSyntax, column);
        }
    }
}

int NoteRecord::parseNotations(const char* line) {
    for (int column = 32; column <= 43; ++column) {
        const char c = columnAt(line, column);
        if (c == ' ')
            continue;
        if (c == '-') {
            notationTie_ = true;
        } else if (c == '&') {
            if (reportStops(MessageId::levelNotSupported, column))
                return -1;
            // The mark after "&" belongs to another editorial level.
            ++column;
        } else if (const int begin = indexIn(c, slurBeginMarks); begin >= 0) {
            slurBegin_[begin] = true;
        } else if (const int end = indexIn(c, slurEndMarks); end >= 0) {
            slurEnd_[end] = true;
        }
    }
    return 0;
}

void NoteRecord::describe(std::FILE* out) const {
    Record::describe(out);
    static const char* const kindWords[] = {"normal ", "cue ", "grace "};
    std::fprintf(out, "%s", kindWords[static_cast<int>(noteKind_)]);
    if (isRest())
        std::fprintf(out, "rest, duration %i", duration_);
    else
        std::fprintf(out, "note, pitch %c,chromatic %i, octave %i, duration %i", pitchLetter_, alteration_,
                     octave_, duration_);
    if (chordState_ == groupBegin)
        std::fprintf(out, ",begin of chord");
    else if (chordState_ == groupPart)
        std::fprintf(out, ",part of chord");
    else if (chordState_ == groupEnd)
        std::fprintf(out, ",end of chord");
    if (beamCount_ != 0) {
        std::fprintf(out, ",%i beams", beamCount_);
        if (beamChange_ < 0)
            std::fprintf(out, " (%i end)", -beamChange_);
        else if (beamChange_ > 0)
            std::fprintf(out, " (%i new)", beamChange_);
    }
    bool anySlur = false;
    for (int slot = 0; slot < slurSlots; ++slot)
        anySlur = anySlur || slurBegin_[slot] || slurEnd_[slot];
    if (anySlur) {
        std::fprintf(out, "slurs: ");
        for (int slot = 0; slot < slurSlots; ++slot) {
            if (slurBegin_[slot])
                std::fprintf(out, "+%i (id:%i)", slot, slurIds_[slot]);
            if (slurEnd_[slot])
                std::fprintf(out, "-%i (id:%i)", slot, slurIds_[slot]);
        }
    }
    if (tieBeginId_ != 0)
        std::fprintf(out, "begin tie %i", tieBeginId_);
    if (tieEndId_ != 0)
        std::fprintf(out, "end tie %i", tieEndId_);
}

namespace {

// The marks of the chord that head opens: those of its notes in the head's track, the notes that its
// voice writes. Null when none of them has any; merged holds them when more than one has.
const NoteMarks* chordMarks(const NoteRecord& head, const EditionMarks& table, NoteMarks& merged) {
    const NoteMarks* only = nullptr;
    int marked = 0;
    for (const NoteRecord* note = &head; note != nullptr; note = note->nextChordNote()) {
        const NoteMarks* marks = note->track() == head.track() ? table.find(note->lineNumber()) : nullptr;
        if (marks == nullptr)
            continue;
        only = marks;
        ++marked;
        merged.before.insert(merged.before.end(), marks->before.begin(), marks->before.end());
        merged.words.insert(merged.words.end(), marks->words.begin(), marks->words.end());
        merged.figures.insert(merged.figures.end(), marks->figures.begin(), marks->figures.end());
        merged.ornaments |= marks->ornaments;
    }
    return marked > 1 ? &merged : only;
}

} // namespace

int NoteRecord::writeGuido(GmnWriter& writer, WriteContext& context) const {
    const NoteMarks* marks =
        context.editionMarks != nullptr ? context.editionMarks->find(lineNumber()) : nullptr;
    // The GUIDO engine draws marks inside a chord for its first note only: a chord's marks stand around
    // the whole chord, written by the note that opens it.
    const bool inChord = chordState_ != groupNone;
    if (chordState_ == groupBegin || chordState_ == groupSingle) {
        NoteMarks merged;
        const NoteMarks* ofChord =
            context.editionMarks != nullptr ? chordMarks(*this, *context.editionMarks, merged) : nullptr;
        if (ofChord != nullptr) {
            writer.directions(ofChord->before);
            writer.openChordMarkRanges(*ofChord);
        }
        writer.chordBegin(chordLabel_);
    } else if (!inChord && marks != nullptr) {
        writer.directions(marks->before);
    }
    for (int slot = 0; slot < slurSlots; ++slot) {
        if (slurBegin_[slot] && slurIds_[slot] != 0)
            writer.slurBegin(slurIds_[slot]);
    }
    if (tieBeginId_ != 0)
        writer.tieBegin(tieBeginId_);
    if (graceState_ == groupBegin || graceState_ == groupSingle)
        writer.graceBegin();
    if (cueState_ == groupBegin || cueState_ == groupSingle)
        writer.cueBegin();
    if (beamDelta_ > 0)
        writer.beamBegin(beamDelta_);
    writer.selectStaff(staff_ == 2 ? 2 : 1);
    char letter = '_';
    if (!isRest()) {
        if (stem_ == 'u')
            writer.stemsUp();
        else if (stem_ == 'd')
            writer.stemsDown();
        else
            writer.stemsOff();
        letter = static_cast<char>(pitchLetter_ - 'A' + 'a');
    }
    if (context.divisions <= 0) {
        report(MessageId::divisionsUndefined, lineNumber());
        return -1;
    }
    const std::int64_t whole = 4 * std::int64_t{context.divisions};
    std::int64_t numerator = 0;
    std::int64_t denominator = 0;
    notatedValue(noteType_, duration_, whole, numerator, denominator);
    if (marks != nullptr && inChord)
        writer.openChordNoteRange(*marks);
    else if (marks != nullptr)
        writer.openMarkRanges(*marks);
    writer.writeNote(letter, alteration_, octave_ - 3, duration_, whole, numerator, denominator, dots_);
    if (marks != nullptr)
        writer.closeMarkRanges();
    if (beamDelta_ < 0)
        writer.beamEnd(-beamDelta_);
    if (cueState_ == groupEnd || cueState_ == groupSingle)
        writer.cueEnd();
    if (graceState_ == groupEnd || graceState_ == groupSingle)
        writer.graceEnd();
    if (tieEndId_ != 0)
        writer.tieEnd(tieEndId_);
    for (int slot = 0; slot < slurSlots; ++slot) {
        if (slurEnd_[slot] && slurIds_[slot] != 0)
            writer.slurEnd(slurIds_[slot]);
    }
    if (chordState_ == groupEnd || chordState_ == groupSingle)
        writer.chordEnd(chordLabel_);
    if (marks != nullptr)
        writer.holdAfter(marks->after);
    if (context.editionMarks != nullptr)
        writer.noteWritten();
    return 0;
}

} // namespace vostrel
