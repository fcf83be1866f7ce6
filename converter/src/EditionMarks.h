#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vostrel {

// Ornaments and articulations of a note's notation columns, one bit each, in the order in which
// their ranges open around the note.
enum NoteOrnament : std::uint16_t {
    fermata = 1 << 0,
    fermataBelow = 1 << 1,
    trill = 1 << 2,
    mordent = 1 << 3,
    turn = 1 << 4,
    accent = 1 << 5,
    marcato = 1 << 6,
    tenuto = 1 << 7,
    staccato = 1 << 8,
    harmonic = 1 << 9,
    cautionaryAccidental = 1 << 10,
};
constexpr int noteOrnaments = 11;

// What a musical direction placed between two events says there.
enum class DirectionKind : std::uint8_t {
    dynamic,
    crescendoBegin,
    diminuendoBegin,
    hairpinEnd,
    breathMark,
};

// One musical direction between two events: a dynamic marking (its text as GUIDO names it), the begin
// or end of a hairpin, or a breath mark.
struct Direction {
    DirectionKind kind;
    std::string text;
};

// Words of a musical direction, drawn at the note they belong to, below the staff or above it.
struct Words {
    std::string text;
    bool above = false;
};

// The figures of one figure record, from the top of the stack down; an empty text keeps its place in
// the stack free.
struct FigureColumn {
    std::vector<std::string> figures;
};

// What the edition says at one note beyond its pitch and duration.
struct NoteMarks {
    // Directions placed where the note begins.
    std::vector<Direction> before;
    // Words drawn at the note.
    std::vector<Words> words;
    // Directions placed after the note, where the next event begins.
    std::vector<Direction> after;
    // NoteOrnament bits.
    std::uint16_t ornaments = 0;
    // The figures under the note, in time order: the first where the note begins, later ones where the
    // figures change while it sounds.
    std::vector<FigureColumn> figures;
};

// Bar styles of a measure record, as MeasureRecord numbers them.
enum BarStyle : int {
    barSingle = 1,
    barDotted = 2,
    barDouble = 3,
    barHeavy1 = 4,
    barFinal = 5,
    barHeavy3 = 6,
    barHeavy4 = 7
};

// What a bar line says beyond standing between two measures.
struct BarMarks {
    // The measure record's bar style; 0 when its keyword was not known.
    int style = 0;
    bool repeatEnd = false;
    bool repeatBegin = false;
    // The number of the ending that closes at the bar line, and of the one that opens after it; 0 none.
    int endingStop = 0;
    int endingStart = 0;
    // The ending that opens here is drawn without the hook at its end (it is discontinued, not closed).
    bool endingOpen = false;
};

// The marks of a conversion's notes, found by the line number of the note's record. Filled while the
// file is read, read while the document is written.
class EditionMarks {
public:
    // The marks of the note read from lineNumber, made empty on first use.
    NoteMarks& at(int lineNumber);
    // Whether a note has figures.
    bool hasFigures() const { return hasFigures_; }
    void setHasFigures() { hasFigures_ = true; }
    // The marks of the note read from lineNumber, or null when it has none.
    const NoteMarks* find(int lineNumber) const {
        if (lineNumber < 0 || lineNumber >= static_cast<int>(indexOfLine_.size()))
            return nullptr;
        const int index = indexOfLine_[static_cast<std::size_t>(lineNumber)];
        return index < 0 ? nullptr : &marks_[static_cast<std::size_t>(index)];
    }

private:
    // Index into marks_ by line number, -1 for a line without marks.
    std::vector<int> indexOfLine_;
    std::vector<NoteMarks> marks_;
    bool hasFigures_ = false;
};

} // namespace vostrel
