#include "MuseDataReader.h"

#include "AttributesRecord.h"
#include "BackRecord.h"
#include "Columns.h"
#include "EndRecord.h"
#include "FileHandle.h"
#include "HeaderInfo.h"
#include "LineReader.h"
#include "MeasureRecord.h"
#include "RecordArena.h"
#include "RecordList.h"

namespace vostrel {

namespace {

// True when the first column starts a note, attributes, end, back, irest or measure record.
bool startsRecord(char first) {
    return isOneOf(first, " ABCDEFGcgr$/bim");
}

// A new record of the kind that the first column chooses, or null when memory runs out.
Record* newRecord(char first, RecordArena& arena) {
    switch (first) {
    case '$':
        return arena.create<AttributesRecord>();
    case '/':
        return arena.create<EndRecord>();
    case 'b':
    case 'i':
        return arena.create<BackRecord>();
    case 'm':
        return arena.create<MeasureRecord>();
    default:
        return arena.create<NoteRecord>();
    }
}

} // namespace

MuseDataReader::MuseDataReader(RecordArena& arena, RecordList& records, HeaderInfo& header,
                               bool beamCodesRead, EditionMarks* editionMarks)
    : arena_(arena), records_(records), header_(header) {
    noteReading_.beamCodesRead = beamCodesRead;
    if (editionMarks != nullptr)
        edition_ = std::make_unique<EditionReader>(*editionMarks);
}

int MuseDataReader::readFile(const char* path) {
    // Binary mode: the line reader takes CR LF itself, and every byte is read on every platform
    // (in text mode Windows would end the file at a 0x1A byte).
    FileHandle input(std::fopen(path, "rb"));
    if (!input) {
        report(MessageId::cannotOpenInputFile);
        return -1;
    }
    // The line reader reads whole blocks itself; a buffer of the stream would only copy them once more.
    std::setvbuf(input.get(), nullptr, _IONBF, 0);
    inHeader_ = true;
    lineCounter_ = 0;
    inComment_ = false;
    lastRecord_ = nullptr;
    noteReading_.lastNoteDuration = -1;
    const int result = readLines(input.get());
    input.reset();
    if (edition_)
        edition_->finishPart();
    if (result != 0) {
        report(MessageId::parsingAborted);
        return -1;
    }
    return report(MessageId::parsingCompleted) == Severity::error ? -1 : 0;
}

int MuseDataReader::readLines(std::FILE* input) {
    LineReader reader(input);
    char line[lineColumns + 1];
    for (;;) {
        ++lineCounter_;
        const LineStatus status = reader.readLine(line);
        if (status == LineStatus::endOfFile)
            return 0;
        if (status == LineStatus::failed) {
            report(MessageId::cannotReadInputFile, lineCounter_);
            return -1;
        }
        if (handleLine(line) != 0)
            return -1;
    }
}

int MuseDataReader::handleLine(const char* line) {
    if (line[0] == '&') {
        inComment_ = !inComment_;
        return 0;
    }
    if (inComment_ || line[0] == '@')
        return 0;
    if (inHeader_) {
        if (header_.addHeaderLine(line) == 0)
            return 0;
        inHeader_ = false;
    }
    return dispatchRecord(line);
}

int MuseDataReader::dispatchRecord(const char* line) {
    const char first = line[0];
    if (first == 'a' || first == 'P') {
        // The header ends only at a record line, so in a file a target is always there by now.
        if (lastRecord_ == nullptr)
            return reportAtLine(MessageId::appendWithoutTarget);
        if (first == 'a')
            lastRecord_->appendLine(line);
        return 0;
    }
    if (edition_ && first == 'f') {
        edition_->readFigures(line);
        return 0;
    }
    if (edition_ && first == '*' && edition_->readDirection(line))
        return 0;
    if (isOneOf(first, "*Sf"))
        return reportAtLine(MessageId::recordTypeNotSupported);
    if (!startsRecord(first))
        return reportAtLine(MessageId::unknownRecordType);
    return createRecord(line);
}

int MuseDataReader::createRecord(const char* line) {
    RecordPtr record(newRecord(line[0], arena_));
    if (!record)
        return reportAtLine(MessageId::cannotCreateRecord);
    record->setLineNumber(lineCounter_);
    if (parseRecord(*record, line) != 0)
        return -1;
    records_.append(record.get());
    lastRecord_ = record.release();
    if (edition_)
        readEditionMarks(*lastRecord_, line);
    return 0;
}

void MuseDataReader::readEditionMarks(Record& record, const char* line) {
    switch (record.kind()) {
    case RecordKind::note:
        edition_->readNote(*asNote(&record), line);
        break;
    case RecordKind::measure:
        edition_->readBarLine(static_cast<MeasureRecord&>(record), line);
        break;
    case RecordKind::end:
        edition_->finishPart();
        break;
    default:
        break;
    }
}

// Note lines carry a duration and read beam codes as the reading says; other lines stand alone.
int MuseDataReader::parseRecord(Record& record, const char* line) {
    NoteRecord* note = asNote(&record);
    return note != nullptr ? note->parse(line, noteReading_) : record.parse(line);
}

int MuseDataReader::reportAtLine(MessageId id) const {
    return report(id, lineCounter_) == Severity::error ? -1 : 0;
}

} // namespace vostrel
