#pragma once

#include "EditionMarks.h"

#include <vector>

namespace vostrel {

class MeasureRecord;
class NoteRecord;

// Reads what the edition says beside the notes, for a run that writes it: musical directions ("*"
// records), figured harmony ("f" records), the repeat signs and endings of bar lines, and the
// ornaments, articulations and dynamics of the notation columns. Each direction and figure is placed
// at the note it belongs to: the next note or rest of the file, or a later one when the record's
// offset or the figures before it reach past that note.
class EditionReader {
public:
    // Puts the marks into marks, which the caller owns and keeps while the reader lives.
    explicit EditionReader(EditionMarks& marks) : marks_(marks) {}
    EditionReader(const EditionReader&) = delete;
    EditionReader& operator=(const EditionReader&) = delete;

    // A "*" line. Returns false when one of the directions it holds is of a kind that is not written
    // (the caller reports it as not supported); the others are kept all the same.
    bool readDirection(const char* line);
    // An "f" line.
    void readFigures(const char* line);
    // A measure record just read from line.
    void readBarLine(MeasureRecord& measure, const char* line);
    // A note record just read from line.
    void readNote(const NoteRecord& note, const char* line);
    // The end of a part's music: what still waits goes after its last note.
    void finishPart();

private:
    // A direction, words or a figure column on its way to its note; offset counts the divisions from
    // the start of the next note to its place.
    struct Waiting {
        enum class What { direction, words, figures } what;
        int offset;
        Direction direction;
        Words words;
        FigureColumn column;
    };

    void wait(int offset, DirectionKind kind, std::string text = std::string());
    void placeWaiting(int duration, NoteMarks& marks);
    void placeAt(Waiting& waiting, bool afterNote, NoteMarks& marks);
    void readNotations(const char* line, NoteMarks& marks);

    EditionMarks& marks_;
    std::vector<Waiting> waiting_;
    // Where the next figure record stands, counted like the offsets of the waiting marks.
    int nextFigureOffset_ = 0;
    // The line of the last note or rest that marks are placed at, -1 before the first.
    int lastNoteLine_ = -1;
    // The bar line after which the last ending began, while the file is read.
    MeasureRecord* lastEndingStart_ = nullptr;
};

} // namespace vostrel
