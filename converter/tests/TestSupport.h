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
using testsupport::TemporaryFolder;
using testsupport::writeFile;

// What the action printed to standard output.
std::string captureStdout(const std::function<void()>& action);

// What the action wrote through the library's GUIDO writer.
std::string captureWriter(const std::function<void(GmnWriter&)>& action);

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
constexpr int kFirstRecordLine = 12;

// Reads record lines into the converter through its reader; returns the reader's log text.
std::string readRecords(Converter& converter, const std::vector<std::string>& recordLines,
                        int* result = nullptr);

// The notes of a list, in list order.
std::vector<NoteRecord*> notesOf(RecordList& list);

// A record of the base class alone, of the unknown kind, holding one reference; the reader never
// makes one.
class PlainRecord : public Record {
public:
    PlainRecord() : Record(RecordKind::Unknown) {}
};

// A record parsed from one line, with parse's result and what it printed.
template <class RecordType> struct Parsed {
    std::unique_ptr<RecordType, RecordReleaser> record;
    int result = 0;
    std::string log;
};

// Parses one 80-column line into a new record of the type, at the given line number.
template <class RecordType> Parsed<RecordType> parseLine(const std::string& line, int lineNumber = 7) {
    Parsed<RecordType> parsed;
    parsed.record.reset(new RecordType);
    parsed.record->setLineNumber(lineNumber);
    const std::string text = line.size() < 80 ? padded(line) : line;
    parsed.log = captureStdout([&] { parsed.result = parsed.record->parse(text.c_str()); });
    return parsed;
}

// Calls vostrun with a program name and the given arguments.
int runVostrun(const std::vector<std::string>& arguments, const std::string& logPath);

} // namespace vostrel::test
