#pragma once

#include "Converter.h"
#include "GmnWriter.h"
#include "NoteRecord.h"

#include "testsupport/LineDiff.h"
#include "testsupport/TemporaryFolder.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vostrel::test {

// Base of every test: library-wide state back at its load-time defaults before the test, and no
// record left alive after it.
class VostrelTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Checked here rather than in TearDown, so that records held by a derived fixture's members count.
    ~VostrelTest() override;
};

using testsupport::lineDiff;
using testsupport::readFile;
using testsupport::splitLines;
using testsupport::TemporaryFolder;
using testsupport::writeFile;

// What the action printed to standard output.
std::string captureStdout(const std::function<void()>& action);

// What the action wrote through a new GUIDO writer with the given settings.
std::string captureWriter(const std::function<void(GmnWriter&)>& action, const WriterSettings& settings);

// What the record's describe operation writes.
std::string describeText(const Record& record);

// An 80-column MuseData line with each text placed at its 1-based column, blanks elsewhere.
std::string museLine(std::initializer_list<std::pair<int, std::string>> fields);

// A note line: the pitch columns from column 1 (a blank first for a chord tone), the duration
// right-aligned in columns 6-8 (none when negative), then further fields.
std::string noteLine(const std::string& pitch, int duration,
                     std::initializer_list<std::pair<int, std::string>> more = {});

// An 80-column line: the text, then blanks.
std::string padded(const std::string& text);

// A MuseData file: eleven header lines, then the given lines; the first given line is line 12. The
// records begin at the first "$" line after the header.
std::string museFile(const std::vector<std::string>& recordLines);
constexpr int firstRecordLine = 12;

// Reads the MuseData file at path into the converter's main list and header with a new reader, the
// beam codes read as a run with the current options reads them.
int readMuseData(Converter& converter, const std::string& path);

// Reads record lines into the converter through a reader; returns the reader's log text.
std::string readRecords(Converter& converter, const std::vector<std::string>& recordLines,
                        int* result = nullptr);

// The notes of a list, in list order.
std::vector<NoteRecord*> notesOf(RecordList& list);

// A record of the base class alone, of the unknown kind, holding one reference; the reader never
// makes one.
class PlainRecord : public Record {
public:
    PlainRecord() : Record(RecordKind::unknown) {}
};

// A record parsed from one line, with parse's result and what it printed.
template <class RecordType> struct Parsed {
    std::unique_ptr<RecordType, RecordReleaser> record;
    int result = 0;
    std::string log;
};

// Parses one line, padded to 80 columns, into a new record of the type at the given line number,
// with parse(record, text).
template <class RecordType, class Parse>
Parsed<RecordType> parseLineWith(const std::string& line, int lineNumber, const Parse& parse) {
    Parsed<RecordType> parsed;
    parsed.record.reset(new RecordType);
    parsed.record->setLineNumber(lineNumber);
    const std::string text = line.size() < 80 ? padded(line) : line;
    parsed.log = captureStdout([&] { parsed.result = parse(*parsed.record, text.c_str()); });
    return parsed;
}

// Parses one line into a new record of the type, at the given line number.
template <class RecordType> Parsed<RecordType> parseLine(const std::string& line, int lineNumber = 7) {
    return parseLineWith<RecordType>(line, lineNumber,
                                     [](RecordType& record, const char* text) { return record.parse(text); });
}

// Parses a note line at line 7 as a later line of a file, with what the lines before left in reading.
inline Parsed<NoteRecord> parseNoteLine(const std::string& line, NoteReading& reading) {
    return parseLineWith<NoteRecord>(
        line, 7, [&reading](NoteRecord& note, const char* text) { return note.parse(text, reading); });
}

// Calls vostrun with a program name and the given arguments.
int runVostrun(const std::vector<std::string>& arguments, const std::string& logPath);

} // namespace vostrel::test
