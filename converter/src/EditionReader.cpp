#include "EditionReader.h"

#include "Columns.h"
#include "MeasureRecord.h"
#include "NoteRecord.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace vostrel {

namespace {

// The text of columns first to 80 without the blanks around it.
std::string trimmedColumns(const char* line, int first) {
    std::string text(fieldAt(line, first), static_cast<std::size_t>(lineColumns - first + 1));
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// True when the columns from first to 80 are blank.
bool isBlankToEnd(const char* line, int first) {
    static const char blanks[lineColumns + 1] =
        "                                                                                ";
    return std::memcmp(fieldAt(line, first), blanks, static_cast<std::size_t>(lineColumns - first + 1)) == 0;
}

// The offset or duration of columns 6-8; blank columns give 0.
int offsetColumns(const char* line) {
    int value = 0;
    return parseNumber3(fieldAt(line, 6), value) == 0 ? value : 0;
}

// A figure as drawn: its digits, accidentals ("#" sharp, "b" flat, "n" natural), "+" and the slashes
// and brackets as they stand; "b" alone keeps a place of the stack free, and a mark of an editorial
// level ("&" and a digit) is left out. False for a field that is no figure.
bool figureText(std::string field, std::string& text) {
    if (field.size() >= 2 && field[0] == '&' && isDigit(field[1]))
        field.erase(0, 2);
    text.clear();
    if (field == "b")
        return true;
    for (const char c : field) {
        if (c == 'f')
            text += 'b';
        else if (isDigit(c) || isOneOf(c, "#n+/\\()"))
            text += c;
        else
            return false;
    }
    return !text.empty();
}

// A run of dynamic letters of the notation columns as GUIDO names the marking: "Z" is sforzando, "R"
// rinforzando.
std::string dynamicText(const char* letters, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (letters[i] == 'Z')
            text += "sfz";
        else if (letters[i] == 'R')
            text += "rfz";
        else
            text += letters[i];
    }
    return text;
}

// What a character of the notation columns is to the edition's reader.
enum class NotationClass : std::uint8_t { none, level, dynamic, breath, ornament };

// The class of every character, and the ornament bits of those that have one.
struct NotationTable {
    NotationTable() {
        const std::pair<char, std::uint16_t> ornaments[] = {
            {'.', staccato},
            {'_', tenuto},
            {'=', tenuto | staccato},
            {'>', accent},
            {'A', marcato},
            {'V', marcato},
            {'t', trill},
            {'r', turn},
            {'M', mordent},
            {'F', fermata},
            {'E', fermataBelow},
            {'o', harmonic},
            {'+', cautionaryAccidental},
        };
        for (const auto& [c, bits] : ornaments) {
            classes[static_cast<unsigned char>(c)] = NotationClass::ornament;
            bits_[static_cast<unsigned char>(c)] = bits;
        }
        for (const char c : {'p', 'f', 'm', 'Z', 'R'})
            classes[static_cast<unsigned char>(c)] = NotationClass::dynamic;
        classes[static_cast<unsigned char>('&')] = NotationClass::level;
        classes[static_cast<unsigned char>(',')] = NotationClass::breath;
    }
    NotationClass classOf(char c) const { return classes[static_cast<unsigned char>(c)]; }
    std::uint16_t ornamentOf(char c) const { return bits_[static_cast<unsigned char>(c)]; }

    NotationClass classes[256] = {};
    std::uint16_t bits_[256] = {};
};

const NotationTable notationTable;

bool hasMarks(const NoteMarks& marks) {
    return !marks.before.empty() || !marks.words.empty() || !marks.after.empty() || marks.ornaments != 0 ||
           !marks.figures.empty();
}

} // namespace

// Columns 17 and 18 name up to two kinds of direction; column 19 "+" puts words above the staff;
// columns 21-23 hold a wedge's opening (0 at its point); the words or dynamics follow from column 25.
bool EditionReader::readDirection(const char* line) {
    const int offset = offsetColumns(line);
    const std::string text = trimmedColumns(line, 25);
    bool allKept = true;
    for (int column = 17; column <= 18; ++column) {
        switch (columnAt(line, column)) {
        case ' ':
            break;
        case 'B':
        case 'C':
        case 'D':
            if (text.empty())
                allKept = false;
            else
                waiting_.push_back(Waiting{Waiting::What::words, offset, Direction{},
                                           Words{text, columnAt(line, 19) == '+'}, FigureColumn{}});
            break;
        case 'G':
            if (text.empty())
                allKept = false;
            else
                wait(offset, DirectionKind::dynamic, text);
            break;
        case 'E':
            wait(offset, std::atoi(trimmedColumns(line, 20).c_str()) == 0 ? DirectionKind::crescendoBegin
                                                                          : DirectionKind::diminuendoBegin);
            break;
        case 'F':
            wait(offset, DirectionKind::hairpinEnd);
            break;
        default:
            allKept = false;
            break;
        }
    }
    return allKept;
}

void EditionReader::wait(int offset, DirectionKind kind, std::string text) {
    waiting_.push_back(
        Waiting{Waiting::What::direction, offset, Direction{kind, std::move(text)}, Words{}, FigureColumn{}});
}

// Column 2 counts the figures, columns 6-8 say how long they stand before the next figure record
// takes over, and the figures follow from column 17, one blank between two, from the top down.
void EditionReader::readFigures(const char* line) {
    FigureColumn column;
    int at = 17;
    while (at <= lineColumns && !isBlankToEnd(line, at)) {
        const char* field = fieldAt(line, at);
        int length = 0;
        while (at + length <= lineColumns && field[length] != ' ')
            ++length;
        std::string text;
        if (length > 0 && figureText(std::string(field, static_cast<std::size_t>(length)), text))
            column.figures.push_back(text);
        at += length + 1;
    }
    waiting_.push_back(
        Waiting{Waiting::What::figures, nextFigureOffset_, Direction{}, Words{}, std::move(column)});
    nextFigureOffset_ += offsetColumns(line);
}

void EditionReader::readBarLine(MeasureRecord& measure, const char* line) {
    const int discontinued = measure.readRepeatsAndEndings(line);
    if (discontinued != 0 && lastEndingStart_ != nullptr && lastEndingStart_->endingStart() == discontinued)
        lastEndingStart_->setEndingOpen();
    if (measure.endingStart() != 0)
        lastEndingStart_ = &measure;
}

void EditionReader::readNote(const NoteRecord& note, const char* line) {
    // Directions and figures belong to notes and rests that take time, not to the further notes of a
    // chord, cue notes or grace notes.
    const bool takesTime = note.noteKind() == NoteKind::regular && !note.chordTone();
    // Most notes have nothing waiting for them and blank notation columns.
    const bool notations = !isBlankToEnd(line, 32);
    if ((takesTime && !waiting_.empty()) || notations) {
        NoteMarks marks;
        if (takesTime)
            placeWaiting(note.duration(), marks);
        if (notations)
            readNotations(line, marks);
        if (hasMarks(marks))
            marks_.at(note.lineNumber()) = std::move(marks);
    }
    if (takesTime) {
        nextFigureOffset_ = nextFigureOffset_ > note.duration() ? nextFigureOffset_ - note.duration() : 0;
        lastNoteLine_ = note.lineNumber();
    }
}

// Places at a note of the duration what waits for a place inside it; what lies past it waits on, its
// offset counted from the next note.
void EditionReader::placeWaiting(int duration, NoteMarks& marks) {
    std::size_t later = 0;
    for (Waiting& waiting : waiting_) {
        if (waiting.offset >= duration && duration > 0) {
            waiting.offset -= duration;
            if (&waiting_[later] != &waiting)
                waiting_[later] = std::move(waiting);
            ++later;
        } else {
            // A direction in the first half of the note stands where the note begins, one in the
            // second half where the next event begins.
            placeAt(waiting, waiting.offset != 0 && 2 * waiting.offset >= duration, marks);
        }
    }
    waiting_.resize(later);
}

// Figures and words are drawn at the note that sounds at their place; a direction stands where the note
// begins, or after it.
void EditionReader::placeAt(Waiting& waiting, bool afterNote, NoteMarks& marks) {
    switch (waiting.what) {
    case Waiting::What::figures:
        marks.figures.push_back(std::move(waiting.column));
        marks_.setHasFigures();
        break;
    case Waiting::What::words:
        marks.words.push_back(std::move(waiting.words));
        break;
    case Waiting::What::direction:
        (afterNote ? marks.after : marks.before).push_back(std::move(waiting.direction));
        break;
    }
}

// Columns 32-43. A mark of an editorial level ("&" and its digit) only names the level of the marks
// after it. Tuplet brackets ("*", "!") need nothing: the GUIDO engine draws a tuplet's number from
// the display durations.
void EditionReader::readNotations(const char* line, NoteMarks& marks) {
    for (int column = 32; column <= 43; ++column) {
        const char c = columnAt(line, column);
        switch (notationTable.classOf(c)) {
        case NotationClass::none:
            break;
        case NotationClass::level:
            ++column;
            break;
        case NotationClass::dynamic: {
            int count = 1;
            while (column + count <= 43 &&
                   notationTable.classOf(columnAt(line, column + count)) == NotationClass::dynamic)
                ++count;
            marks.before.push_back(
                Direction{DirectionKind::dynamic, dynamicText(fieldAt(line, column), count)});
            column += count - 1;
            break;
        }
        case NotationClass::breath:
            marks.after.push_back(Direction{DirectionKind::breathMark, {}});
            break;
        case NotationClass::ornament:
            marks.ornaments |= notationTable.ornamentOf(c);
            break;
        }
    }
}

// Marks after the last note of a part: directions follow it, words and figures are drawn at it.
void EditionReader::finishPart() {
    if (lastNoteLine_ >= 0 && !waiting_.empty()) {
        NoteMarks& marks = marks_.at(lastNoteLine_);
        for (Waiting& waiting : waiting_)
            placeAt(waiting, true, marks);
    }
    waiting_.clear();
    nextFigureOffset_ = 0;
    lastNoteLine_ = -1;
    lastEndingStart_ = nullptr;
}

} // namespace vostrel
