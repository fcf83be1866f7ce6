#pragma once

#include "HeaderInfo.h"
#include "Messages.h"
#include "RecordArena.h"
#include "RecordList.h"
#include "SubtrackTable.h"
#include "WriteContext.h"

#include <cstdio>
#include <memory>

namespace vostrel {

class Record;

// Everything one conversion builds: the main record list, the subtracks split from it, the reader
// state and the writing context. Owns every record and list; all are released when it is destroyed.
// Each phase returns 0 for success and -1 for failure, and is defined in the file named after it.
class Converter {
public:
    Converter() = default;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // MuseDataReader.cpp: one record per record line of the file, in file order.
    int readFile(const char* path);
    // TimePass.cpp: start times, back and irest records dropped, chords marked, list in time order.
    int computeTimesAndChords();
    // TrackSplitter.cpp: single-voice subtracks, track by track.
    int splitTracks();
    // ConversionPasses.cpp: tie and slur ids, grace and cue groups, beam changes of every subtrack.
    int convertSubtracks();
    // DocumentWriter.cpp: every subtrack as one GUIDO sequence into the open stream.
    int writeDocument(std::FILE* out);

    // Takes a subtrack list over and puts it at the end of the subtrack table; returns 0.
    int appendSubtrack(std::unique_ptr<RecordList> list) { return subtracks_.append(std::move(list)); }

    // MuseDataReader.cpp: the reading steps, for one 80-column line; 0 to go on, -1 to stop reading.
    int handleLine(const char* line);
    int dispatchRecord(const char* line);

    RecordList& records() { return records_; }
    SubtrackTable& subtracks() { return subtracks_; }
    const SubtrackTable& subtracks() const { return subtracks_; }
    const HeaderInfo& headerInfo() const { return headerInfo_; }

private:
    int readLines(std::FILE* input);
    int createRecord(const char* line);
    // Reports a reader message at the current line; -1 when its severity says stop, else 0.
    int reportAtLine(MessageId id) const;

    // Built in this order and destroyed in the reverse order: the subtracks go before the main list,
    // and the memory of the records goes last, after every list has released its records.
    RecordArena recordArena_;
    WriteContext writeContext_;
    HeaderInfo headerInfo_;
    RecordList records_;
    SubtrackTable subtracks_;

    // The record created last: the target of "a" and "P" lines.
    Record* lastRecord_ = nullptr;
    bool inHeader_ = true;
    bool inComment_ = false;
    int lineCounter_ = 0;
};

} // namespace vostrel
