#pragma once

#include "EditionReader.h"
#include "Messages.h"
#include "NoteRecord.h"

#include <cstdio>
#include <memory>

namespace vostrel {

class Record;
class RecordArena;
class RecordList;
struct HeaderInfo;

// Reads a MuseData file: keeps its leading header lines and appends one record per record line, in
// file order, to a list. Owns the reading state: the line count, the header and comment states, the
// record made last and what note parsing carries from line to line.
class MuseDataReader {
public:
    // Reads into records and header, which the caller owns and keeps while the reader lives; the
    // records are made in the arena, which must outlive every list that will hold them.
    // beamCodesRead says whether the beam codes of note lines are counted and checked. With
    // editionMarks, which the caller owns likewise, the reader also keeps what the edition says beside
    // the notes there (directions, figures, repeats, endings, ornaments); without, it passes over them.
    MuseDataReader(RecordArena& arena, RecordList& records, HeaderInfo& header, bool beamCodesRead,
                   EditionMarks* editionMarks = nullptr);
    MuseDataReader(const MuseDataReader&) = delete;
    MuseDataReader& operator=(const MuseDataReader&) = delete;

    // Reads the file at path from its first line, reporting what it meets. Returns 0 when the whole
    // file was read, -1 when it could not be opened or read or a line stopped reading; the records
    // made before the fault stay in the list.
    int readFile(const char* path);

private:
    int readLines(std::FILE* input);
    // One 80-column line; 0 to go on, -1 to stop reading.
    int handleLine(const char* line);
    int dispatchRecord(const char* line);
    int createRecord(const char* line);
    int parseRecord(Record& record, const char* line);
    // Hands a record just read to the edition's reader, when there is one.
    void readEditionMarks(Record& record, const char* line);
    // Reports a message at the current line; -1 when its severity says stop, else 0.
    int reportAtLine(MessageId id) const;

    RecordArena& arena_;
    RecordList& records_;
    HeaderInfo& header_;
    // The record made last: the target of "a" and "P" lines.
    Record* lastRecord_ = nullptr;
    bool inHeader_ = true;
    bool inComment_ = false;
    // Reads so far: the line number of messages and of new records.
    int lineCounter_ = 0;
    NoteReading noteReading_;
    std::unique_ptr<EditionReader> edition_;
};

} // namespace vostrel
