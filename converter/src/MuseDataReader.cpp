#include "AttributesRecord.h"
#include "BackRecord.h"
#include "Columns.h"
#include "Converter.h"
#include "EndRecord.h"
#include "FileHandle.h"
#include "LineReader.h"
#include "MeasureRecord.h"
#include "NoteRecord.h"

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

int Converter::readFile(const char* path) {
    // Binary mode: the line reader takes CR LF itself, and every byte is read on every platform
    // (in text mode Windows would end the file at a 0x1A byte).
    FileHandle input(std::fopen(path, "rb"));
    if (!input) {
        report(MessageId::CannotOpenInputFile);
        return -1;
    }
    inHeader_ = true;
    lineCounter_ = 0;
    inComment_ = false;
    lastRecord_ = nullptr;
    NoteRecord::lastNoteDuration = -1;
    const int result = readLines(input.get());
    input.reset();
    if (result != 0) {
        report(MessageId::ParsingAborted);
        return -1;
    }
    return report(MessageId::ParsingCompleted) == Severity::Error ? -1 : 0;
}

int Converter::readLines(std::FILE* input) {
    LineReader reader(input);
    char line[kLineColumns + 1];
    for (;;) {
        ++lineCounter_;
        const LineStatus status = reader.readLine(line);
        if (status == LineStatus::EndOfFile)
            return 0;
        if (status == LineStatus::Failed) {
            report(MessageId::CannotReadInputFile, lineCounter_);
            return -1;
        }
        if (handleLine(line) != 0)
            return -1;
    }
}

int Converter::handleLine(const char* line) {
    if (line[0] == '&') {
        inComment_ = !inComment_;
        return 0;
    }
    if (inComment_ || line[0] == '@')
        return 0;
    if (inHeader_) {
        if (headerInfo_.addHeaderLine(line) == 0)
            return 0;
        inHeader_ = false;
    }
    return dispatchRecord(line);
}

int Converter::dispatchRecord(const char* line) {
    const char first = line[0];
    if (first == 'a')
        return lastRecord_ != nullptr ? lastRecord_->appendLine(line)
                                      : reportAtLine(MessageId::AppendWithoutTarget);
    if (first == 'P')
        return lastRecord_ != nullptr ? 0 : reportAtLine(MessageId::AppendWithoutTarget);
    if (isOneOf(first, "*Sf"))
        return reportAtLine(MessageId::RecordTypeNotSupported);
    if (!startsRecord(first))
        return reportAtLine(MessageId::UnknownRecordType);
    return createRecord(line);
}

int Converter::createRecord(const char* line) {
    RecordPtr record(newRecord(line[0], recordArena_));
    if (!record)
        return reportAtLine(MessageId::CannotCreateRecord);
    record->setLineNumber(lineCounter_);
    if (record->parse(line) != 0)
        return -1;
    records_.append(record.get());
    lastRecord_ = record.release();
    return 0;
}

int Converter::reportAtLine(MessageId id) const {
    return report(id, lineCounter_) == Severity::Error ? -1 : 0;
}

} // namespace vostrel
