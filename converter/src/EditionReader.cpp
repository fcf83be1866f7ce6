#include "EditionReader.h"

#include "Columns.h"
#include "MeasureRecord.h"
#include "NoteRecord.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace vostrel {

namespace {

// The text of columns first to 80 without the blanks around it.
std::string trimmedColumns(const char* line, int first) {
    std::string text(fieldAt(line, first), static_cast<std::size_t>(kLineColumns - first + 1));
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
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

// The ornament bits of the notation characters that have one.
std::uint16_t ornamentOf(char c) {
    switch (c) {
    case '.':
        return kStaccato;
    case '_':
        return kTenuto;
    case '=':
        return kTenuto | kStaccato;
    case '>':
        return kAccent;
    case 'A':
    case 'V':
        return kMarcato;
    case 't':
        return kTrill;
    case 'r':
        return kTurn;
    case 'M':
        return kMordent;
    case 'F':
        return kFermata;
    case 'E':
        return kFermataBelow;
    case 'o':
        return kHarmonic;
    case '+':
        return kCautionaryAccidental;
    default:
        return 0;
    }
}

bool isDynamicLetter(char c) {
    return isOneOf(c, "pfmZR");
}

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
                waiting_.push_back(Waiting{Waiting::What::Words, offset, Direction{}, Words{text, columnAt(line, 19) == '+'},
                                           FigureColumn{}});
            break;
        case 'G':
            if (text.empty())
                allKept = false;
            else
                wait(offset, DirectionKind::Dynamic, text);
            break;
        case 'E':
            wait(offset, std::atoi(trimmedColumns(line, 20).c_str()) == 0 ? DirectionKind::CrescendoBegin
                                                                           : DirectionKind::DiminuendoBegin);
            break;
        case 'F':
            wait(offset, DirectionKind::HairpinEnd);
            break;
        default:
            allKept = false;
            break;
        }
    }
    return allKept;
}

void EditionReader::wait(int offset, DirectionKind kind, std::string text) {
    waiting_.push_back(Waiting{Waiting::What::Direction, offset, Direction{kind, std::move(text)}, Words{}, FigureColumn{}});
}

// Column 2 counts the figures, columns 6-8 say how long they stand before the next figure record
// takes over, and the figures follow from column 17, one blank between two, from the top down.
void EditionReader::readFigures(const char* line) {
    FigureColumn column;
    const std::string fields = trimmedColumns(line, 17);
    std::size_t at = 0;
    while (at < fields.size()) {
        const std::size_t end = fields.find(' ', at);
        const std::string field = fields.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string text;
        if (!field.empty() && figureText(field, text))
            column.figures.push_back(text);
        at = end == std::string::npos ? fields.size() : end + 1;
    }
    waiting_.push_back(Waiting{Waiting::What::Figures, nextFigureOffset_, Direction{}, Words{}, std::move(column)});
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
    NoteMarks marks;
    // Directions and figures belong to notes and rests that take time, not to the further notes of a
    // chord, cue notes or grace notes.
    if (note.noteKind() == NoteKind::Regular && !note.chordTone()) {
        std::vector<Waiting> later;
        const int duration = note.duration();
        for (Waiting& waiting : waiting_) {
            if (waiting.offset >= duration && duration > 0) {
                waiting.offset -= duration;
                later.push_back(std::move(waiting));
            } else {
                // A direction in the first half of the note stands where the note begins, one in the
                // second half where the next event begins.
                placeAt(waiting, waiting.offset != 0 && 2 * waiting.offset >= duration, marks);
            }
        }
        waiting_ = std::move(later);
        nextFigureOffset_ = nextFigureOffset_ > duration ? nextFigureOffset_ - duration : 0;
        lastNoteLine_ = note.lineNumber();
    }
    readNotations(line, marks);
    if (hasMarks(marks))
        marks_.at(note.lineNumber()) = std::move(marks);
}

// Figures and words are drawn at the note that sounds at their place; a direction stands where the note
// begins, or after it.
void EditionReader::placeAt(Waiting& waiting, bool afterNote, NoteMarks& marks) {
    switch (waiting.what) {
    case Waiting::What::Figures:
        marks.figures.push_back(std::move(waiting.column));
        break;
    case Waiting::What::Words:
        marks.words.push_back(std::move(waiting.words));
        break;
    case Waiting::What::Direction:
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
        if (c == '&') {
            ++column;
        } else if (isDynamicLetter(c)) {
            int count = 1;
            while (column + count <= 43 && isDynamicLetter(columnAt(line, column + count)))
                ++count;
            marks.before.push_back(Direction{DirectionKind::Dynamic, dynamicText(fieldAt(line, column), count)});
            column += count - 1;
        } else if (c == ',') {
            marks.after.push_back(Direction{DirectionKind::BreathMark, {}});
        } else {
            marks.ornaments |= ornamentOf(c);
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
