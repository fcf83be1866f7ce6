#include "GmnWriter.h"

#include <cinttypes>
#include <string>

namespace vostrel {

namespace {

const char bannerLine[] = "%**************************************************";

// Ornament and articulation ranges, in the order of their bits.
const char* const ornamentTags[noteOrnaments] = {
    "\\fermata( ",
    "\\fermata<position=\"below\">( ",
    "\\trill<wavy=\"false\">( ",
    "\\mord( ",
    "\\turn( ",
    "\\accent( ",
    "\\marcato( ",
    "\\ten( ",
    "\\stacc( ",
    "\\harmonic( ",
    "\\acc<\"cautionary\">( ",
};

// Figures stand on fixed lines below the staff, low enough to clear notes on two ledger lines, one
// line of figures under the other (the engine's texts below a staff start 3 half spaces below it).
constexpr int figureTopDy = -6;
// The room that every system leaves above its staff for the figures of the system above.
constexpr int figureRoomDy = 12;
constexpr int figureLineStep = 4;
// Words above the staff stand clear of its top line.
constexpr int wordsAboveDy = 12;
// Words below the staff stand clear of its bottom line.
constexpr int wordsBelowDy = -4;

// The number of figure lines that the note's figures fill, the deepest stack of its columns.
std::size_t figureLines(const NoteMarks& marks) {
    std::size_t lines = 0;
    for (const FigureColumn& column : marks.figures)
        lines = column.figures.size() > lines ? column.figures.size() : lines;
    return lines;
}

// One line of the note's figures: each column's figure on that line, the columns one blank apart and
// each as wide as its widest figure, so that the lines below keep the columns in place.
std::string figureLine(const NoteMarks& marks, std::size_t line) {
    std::string text;
    for (const FigureColumn& column : marks.figures) {
        std::size_t width = 0;
        for (const std::string& figure : column.figures)
            width = figure.size() > width ? figure.size() : width;
        const std::string figure = line < column.figures.size() ? column.figures[line] : std::string();
        if (!text.empty())
            text += ' ';
        text += figure;
        text.append(width - figure.size(), ' ');
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// A text as a GUIDO string's contents: quotes and backslashes escaped.
std::string escaped(const std::string& text) {
    if (text.find_first_of("\"\\") == std::string::npos)
        return text;
    std::string result;
    for (const char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result;
}

} // namespace

WriterSettings writerSettingsOf(const Options& runOptions) {
    return {runOptions.beamMode, runOptions.trackComments, runOptions.measureNewlines,
            runOptions.deferAttributes};
}

void GmnWriter::openDocument() {
    // The count only serves to place the commas between segments.
    segmentCount_ = 0;
    std::fprintf(output_, "{");
}

void GmnWriter::closeDocument() {
    std::fprintf(output_, "\n}\n");
}

void GmnWriter::openSegment(int track, int subtrack) {
    segment_ = SegmentState{};
    ++segmentCount_;
    if (segmentCount_ > 1)
        std::fprintf(output_, ",");
    std::fprintf(output_, "\n");
    if (settings_.trackComments) {
        std::fprintf(output_, "\n%s\n", bannerLine);
        if (track == -1)
            std::fprintf(output_, "%% subtrack %i from unmarked track", subtrack);
        else
            std::fprintf(output_, "%% subtrack %i from track %i", subtrack, track);
        std::fprintf(output_, "\n%s", bannerLine);
    }
    std::fprintf(output_, "\n[ ");
    selectStaff(1);
    std::fprintf(output_, settings_.beamMode == BeamMode::automatic ? "\\beamsAuto " : "\\beamsOff ");
}

void GmnWriter::closeSegment() {
    // A hairpin whose end lies in another voice, or past the last note, closes with its voice.
    if (segment_.hairpin != SegmentState::Hairpin::none)
        writeHairpinEnd();
    std::fprintf(output_, "]");
}

void GmnWriter::selectStaff(int staff) {
    if (staff == segment_.currentStaff)
        return;
    std::fprintf(output_, "\\staff<%i> ", staff);
    segment_.currentStaff = staff;
}

// The states 0, 1 and 2 stand for up, down and off; asking for the current one again writes
// nothing.
void GmnWriter::writeStems(int state, const char* tag) {
    if (segment_.stemState == state)
        return;
    std::fprintf(output_, "%s", tag);
    segment_.stemState = state;
}

void GmnWriter::stemsUp() {
    writeStems(0, "\\stemsUp ");
}
void GmnWriter::stemsDown() {
    writeStems(1, "\\stemsDown ");
}
void GmnWriter::stemsOff() {
    writeStems(2, "\\stemsOff ");
}

void GmnWriter::tieBegin(int id) {
    std::fprintf(output_, "\\tieBegin:%i ", id);
}
void GmnWriter::tieEnd(int id) {
    std::fprintf(output_, "\\tieEnd:%i ", id);
}
void GmnWriter::slurBegin(int id) {
    std::fprintf(output_, "\\slurBegin:%i ", id);
}
void GmnWriter::slurEnd(int id) {
    std::fprintf(output_, "\\slurEnd:%i ", id);
}

// The label -1 means a plain chord. chordEnd must get the same label, or the parenthesis opened by
// \splitChord does not match. The note count restarts so that the first note gets no comma.
void GmnWriter::chordBegin(int label) {
    segment_.inChord = true;
    segment_.chordNoteCount = 0;
    if (label == -1)
        std::fprintf(output_, "{ ");
    else
        std::fprintf(output_, "\\splitChord <\"label%i\">( { ", label);
}

void GmnWriter::chordEnd(int label) {
    segment_.inChord = false;
    std::fprintf(output_, label == -1 ? "} " : "} )");
    for (; segment_.chordMarkRanges > 0; --segment_.chordMarkRanges)
        std::fprintf(output_, ") ");
}

void GmnWriter::cueBegin() {
    std::fprintf(output_, "\\cueBegin ");
}
void GmnWriter::cueEnd() {
    std::fprintf(output_, "\\cueEnd ");
}
void GmnWriter::graceBegin() {
    std::fprintf(output_, "\\grace( ");
}
void GmnWriter::graceEnd() {
    std::fprintf(output_, ") ");
}

void GmnWriter::beamBegin(int count) {
    switch (settings_.beamMode) {
    case BeamMode::grouped:
        // A further beam level inside an open beam group writes nothing.
        if (segment_.beamDepth == 0)
            std::fprintf(output_, "\\beamBegin ");
        segment_.beamDepth += count;
        break;
    case BeamMode::perLevel:
        for (int i = 0; i < count; ++i)
            std::fprintf(output_, "\\beamBegin ");
        break;
    case BeamMode::automatic:
    case BeamMode::off:
        break;
    }
}

void GmnWriter::beamEnd(int count) {
    switch (settings_.beamMode) {
    case BeamMode::grouped:
        segment_.beamDepth -= count;
        if (segment_.beamDepth == 0)
            std::fprintf(output_, "\\beamEnd ");
        break;
    case BeamMode::perLevel:
        for (int i = 0; i < count; ++i)
            std::fprintf(output_, "\\beamEnd ");
        break;
    case BeamMode::automatic:
    case BeamMode::off:
        break;
    }
}

void GmnWriter::barLine() {
    std::fprintf(output_, "|");
    if (settings_.measureNewlines)
        std::fprintf(output_, "\n");
}

void GmnWriter::editionBarLine(const BarMarks& bar) {
    if (bar.endingStop != 0)
        voltaEnd();
    if (bar.repeatEnd)
        std::fprintf(output_, "\\repeatEnd ");
    if (bar.repeatBegin)
        std::fprintf(output_, "\\repeatBegin ");
    if (!bar.repeatEnd && !bar.repeatBegin) {
        // GUIDO has double and final bars; the heavy bars of other forms are drawn as double bars.
        switch (bar.style) {
        case barDouble:
        case barHeavy3:
        case barHeavy4:
            std::fprintf(output_, "\\doubleBar ");
            break;
        case barFinal:
            std::fprintf(output_, "\\endBar ");
            break;
        default:
            // A tag after the bar line stands apart from it.
            std::fprintf(output_, bar.endingStart != 0 ? "| " : "|");
            break;
        }
    }
    if (bar.endingStart != 0)
        voltaBegin(bar.endingStart, bar.endingOpen);
    if (settings_.measureNewlines)
        std::fprintf(output_, "\n");
}

void GmnWriter::voltaBegin(int ending, bool open) {
    std::fprintf(output_, open ? "\\voltaBegin<\"%i.\",format=\"|-\"> " : "\\voltaBegin<\"%i.\"> ", ending);
}

void GmnWriter::voltaEnd() {
    std::fprintf(output_, "\\voltaEnd ");
}

void GmnWriter::setClef(int code) {
    if (segment_.currentStaff == 1 || segment_.currentStaff == 2)
        segment_.pendingClef[segment_.currentStaff - 1] = code;
    if (!settings_.deferAttributes)
        writeClef(code);
}

void GmnWriter::setKey(int key) {
    segment_.pendingKey = key;
    if (!settings_.deferAttributes)
        writeKey(key);
}

void GmnWriter::setMeter(int numerator, int denominator) {
    segment_.pendingMeterNumerator = numerator;
    segment_.pendingMeterDenominator = denominator;
    if (!settings_.deferAttributes)
        writeMeter(numerator, denominator);
}

void GmnWriter::flushPending() {
    if (!settings_.deferAttributes)
        return;
    if (segment_.currentStaff == 1 || segment_.currentStaff == 2) {
        const int clef = segment_.pendingClef[segment_.currentStaff - 1];
        if (clef != notWritten) {
            writeClef(clef);
            segment_.pendingClef[0] = notWritten;
            segment_.pendingClef[1] = notWritten;
        }
    }
    if (segment_.pendingKey != notWritten) {
        writeKey(segment_.pendingKey);
        segment_.pendingKey = notWritten;
    }
    if (segment_.pendingMeterNumerator != notWritten && segment_.pendingMeterDenominator != notWritten) {
        writeMeter(segment_.pendingMeterNumerator, segment_.pendingMeterDenominator);
        segment_.pendingMeterNumerator = notWritten;
        segment_.pendingMeterDenominator = notWritten;
    }
}

// The clef code is the MuseData clef number: tens digit (mod 3) the clef sign, units digit the line
// counted from the top, and 30 or 60 more an octave down or up.
void GmnWriter::writeClef(int code) {
    std::fprintf(output_, "\\clef<");
    // Code 4 gives g and 6 - 4 = 2, so "g2"; code 22 gives f and 6 - 2 = 4, so "f4". Code 34 has 3
    // % 3 = 0 for g again and 34 / 30 = 1 for the lower octave, so "g2-8".
    switch ((code / 10) % 3) {
    case 0:
        std::fprintf(output_, "\"g");
        break;
    case 1:
        std::fprintf(output_, "\"c");
        break;
    case 2:
        std::fprintf(output_, "\"f");
        break;
    default:
        break;
    }
    // GUIDO counts the staff lines from the bottom, hence 6 minus the digit.
    std::fprintf(output_, "%i", 6 - code % 10);
    switch (code / 30) {
    case 0:
        std::fprintf(output_, "\"> ");
        break;
    case 1:
        std::fprintf(output_, "-8\"> ");
        break;
    case 2:
        std::fprintf(output_, "+8\"> ");
        break;
    default:
        break;
    }
}

void GmnWriter::writeKey(int key) {
    std::fprintf(output_, "\\key<%i> ", key);
}

// MuseData writes common time as 1/1 and alla breve as 0/0; GUIDO has a sign for each.
void GmnWriter::writeMeter(int numerator, int denominator) {
    if (numerator == 1 && denominator == 1)
        std::fprintf(output_, "\\meter<\"C\"> ");
    else if (numerator == 0 && denominator == 0)
        std::fprintf(output_, "\\meter<\"C/\"> ");
    else
        std::fprintf(output_, "\\meter<\"%i/%i\"> ", numerator, denominator);
}

// duration over whole is the real length, and numerator over denominator with its dots is the
// printed value. If they agree, the printed value is written as it is; otherwise \dispDur shows it
// around an event of the real length, as tuplets need.
void GmnWriter::writeNote(char letter, int alteration, int octave, int duration, std::int64_t whole,
                          std::int64_t numerator, std::int64_t denominator, int dots) {
    // Waiting attributes go out first, so that they do not land inside the display range. When
    // writeEvent flushes again, it finds nothing more to write.
    flushPending();
    // Dotted values are 3/2 and 7/4 of the plain value; the fractions are compared exactly.
    std::int64_t factorNumerator = 1;
    std::int64_t factorDenominator = 1;
    if (dots == 1) {
        factorNumerator = 3;
        factorDenominator = 2;
    } else if (dots == 2) {
        factorNumerator = 7;
        factorDenominator = 4;
    }
    // For 12 of 32 and a dotted quarter, 12 * 4 * 2 = 96 equals 32 * 1 * 3. For a triplet eighth
    // of 8 in 96, 8 * 8 = 64 differs from 96, so it needs the display range.
    const bool realIsNotated =
        duration * denominator * factorDenominator == whole * numerator * factorNumerator;
    if (realIsNotated) {
        writeEvent(letter, alteration, octave, numerator, denominator, dots);
        return;
    }
    // The chord separator comes before the display range: "( ," is not GUIDO.
    separateChordNote();
    std::fprintf(output_, "\\dispDur<%" PRId64 ",%" PRId64 ",%i>( ", numerator, denominator, dots);
    // Calling writeEvent here would count the note twice in a chord and put a second comma inside
    // the range. The dots are 0 because the fraction is already the full length.
    writeEventText(letter, alteration, octave, duration, whole, 0);
    std::fprintf(output_, ") ");
}

void GmnWriter::writeEvent(char letter, int alteration, int octave, std::int64_t numerator,
                           std::int64_t denominator, int dots) {
    flushPending();
    separateChordNote();
    writeEventText(letter, alteration, octave, numerator, denominator, dots);
}

void GmnWriter::writeEmpty(std::int64_t numerator, std::int64_t denominator, int dots) {
    flushPending();
    std::fprintf(output_, "empty");
    writeDuration(numerator, denominator, dots);
    std::fprintf(output_, " ");
    segment_.separatorWritten = false;
    segment_.hairpinHoldsEvent = true;
}

void GmnWriter::separateChordNote() {
    if (!segment_.inChord || segment_.separatorWritten)
        return;
    segment_.separatorWritten = true;
    ++segment_.chordNoteCount;
    if (segment_.chordNoteCount > 1)
        std::fprintf(output_, ",");
}

void GmnWriter::writeEventText(char letter, int alteration, int octave, std::int64_t numerator,
                               std::int64_t denominator, int dots) {
    if (letter == '_') {
        std::fprintf(output_, "_");
    } else {
        std::fprintf(output_, "%c", letter);
        static const char* const accidentals[] = {"&&", "&", "", "#", "##"};
        if (alteration >= -2 && alteration <= 2)
            std::fprintf(output_, "%s", accidentals[alteration + 2]);
        if (octave != segment_.lastOctave) {
            std::fprintf(output_, "%i", octave);
            segment_.lastOctave = octave;
        }
    }
    writeDuration(numerator, denominator, dots);
    std::fprintf(output_, " ");
    segment_.separatorWritten = false;
    segment_.hairpinHoldsEvent = true;
}

void GmnWriter::writeDuration(std::int64_t numerator, std::int64_t denominator, int dots) {
    // The dots take part in the comparison, so a plain quarter followed by a dotted one writes
    // *1/4 both times.
    if (numerator != segment_.lastNumerator || denominator != segment_.lastDenominator ||
        dots != segment_.lastDots) {
        std::fprintf(output_, "*%" PRId64 "/%" PRId64, numerator, denominator);
        segment_.lastNumerator = numerator;
        segment_.lastDenominator = denominator;
        segment_.lastDots = dots;
    }
    // The dots stand outside the test: of two equal dotted quarters in a row, the second writes
    // only its dot.
    for (int i = 0; i < dots; ++i)
        std::fprintf(output_, ".");
}

void GmnWriter::directions(const std::vector<Direction>& directions) {
    for (const Direction& direction : directions)
        writeDirection(direction);
}

void GmnWriter::writeDirection(const Direction& direction) {
    switch (direction.kind) {
    case DirectionKind::dynamic:
        // Placed by the engine clear of the notes below the staff.
        std::fprintf(output_, "\\intens<\"%s\",autopos=\"on\"> ", escaped(direction.text).c_str());
        break;
    case DirectionKind::crescendoBegin:
        hairpinBegin(SegmentState::Hairpin::crescendo);
        break;
    case DirectionKind::diminuendoBegin:
        hairpinBegin(SegmentState::Hairpin::diminuendo);
        break;
    case DirectionKind::hairpinEnd:
        hairpinEnd();
        break;
    case DirectionKind::breathMark:
        std::fprintf(output_, "\\breathMark ");
        break;
    }
}

void GmnWriter::roomForFigures() {
    std::fprintf(output_, "\\staff<1,dy=%ihs> ", figureRoomDy);
}

void GmnWriter::tempo(const std::string& words) {
    if (segmentCount_ == 1)
        std::fprintf(output_, "\\tempo<\"%s\"> ", escaped(words).c_str());
}

// A hairpin that begins while another is open closes the other first: GUIDO draws one at a time.
void GmnWriter::hairpinBegin(SegmentState::Hairpin kind) {
    if (segment_.hairpin != SegmentState::Hairpin::none)
        writeHairpinEnd();
    std::fprintf(output_, kind == SegmentState::Hairpin::crescendo ? "\\crescBegin " : "\\dimBegin ");
    segment_.hairpin = kind;
    segment_.hairpinHoldsEvent = false;
}

// The end of a hairpin that holds no event yet follows the next event; an end without an open hairpin
// (its begin lies in another voice) is left out.
void GmnWriter::hairpinEnd() {
    if (segment_.hairpin == SegmentState::Hairpin::none)
        return;
    if (segment_.hairpinHoldsEvent)
        writeHairpinEnd();
    else
        segment_.hairpinEndDeferred = true;
}

void GmnWriter::writeHairpinEnd() {
    std::fprintf(output_, segment_.hairpin == SegmentState::Hairpin::crescendo ? "\\crescEnd " : "\\dimEnd ");
    segment_.hairpin = SegmentState::Hairpin::none;
    segment_.hairpinEndDeferred = false;
}

void GmnWriter::openMarkRanges(const NoteMarks& marks) {
    flushPending();
    segment_.noteMarkRanges = openRanges(marks, marks.ornaments);
}

void GmnWriter::closeMarkRanges() {
    for (; segment_.noteMarkRanges > 0; --segment_.noteMarkRanges)
        std::fprintf(output_, ") ");
}

void GmnWriter::openChordMarkRanges(const NoteMarks& marks) {
    segment_.chordMarkRanges = openRanges(marks, marks.ornaments & ~cautionaryAccidental);
}

void GmnWriter::openChordNoteRange(const NoteMarks& marks) {
    if ((marks.ornaments & cautionaryAccidental) == 0)
        return;
    flushPending();
    separateChordNote();
    segment_.noteMarkRanges = openRanges(NoteMarks{}, cautionaryAccidental);
}

int GmnWriter::openRanges(const NoteMarks& marks, std::uint16_t ornaments) {
    int opened = 0;
    const std::size_t lines = figureLines(marks);
    for (std::size_t line = 0; line < lines; ++line) {
        const std::string text = figureLine(marks, line);
        if (text.empty())
            continue;
        std::fprintf(output_, "\\text<\"%s\",dy=%ihs>( ", escaped(text).c_str(),
                     figureTopDy - static_cast<int>(line) * figureLineStep);
        ++opened;
    }
    for (const Words& words : marks.words) {
        std::fprintf(output_, "\\text<\"%s\",dy=%ihs>( ", escaped(words.text).c_str(),
                     words.above ? wordsAboveDy : wordsBelowDy);
        ++opened;
    }
    for (int bit = 0; bit < noteOrnaments; ++bit) {
        if ((ornaments >> bit) & 1) {
            std::fprintf(output_, "%s", ornamentTags[bit]);
            ++opened;
        }
    }
    return opened;
}

void GmnWriter::holdAfter(const std::vector<Direction>& directions) {
    if (!directions.empty())
        segment_.heldAfter.push_back(&directions);
}

void GmnWriter::noteWritten() {
    if (segment_.inChord)
        return;
    if (segment_.hairpinEndDeferred && segment_.hairpinHoldsEvent)
        writeHairpinEnd();
    for (const std::vector<Direction>* held : segment_.heldAfter)
        directions(*held);
    segment_.heldAfter.clear();
}

} // namespace vostrel
