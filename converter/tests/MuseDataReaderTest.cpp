#include "MuseDataReader.h"
#include "AttributesRecord.h"
#include "MeasureRecord.h"
#include "TestSupport.h"

#include "testsupport/AllocationFailures.h"

#include <limits>

namespace vostrel {
namespace {

using namespace test;

// Gives each test its own converter, so records and header lines of one test cannot show up in
// another.
class MuseDataReaderTest : public VostrelTest {
protected:
    // Reads a whole file's text; returns the log, with the result in result_.
    std::string readText(const std::string& text) {
        TemporaryFolder dir;
        writeFile(dir.file("in.md"), text);
        return captureStdout([&] { result_ = readMuseData(converter_, dir.file("in.md")); });
    }

    // Walks with the list's own cursor and leaves it at the end; a test that wants current()
    // afterwards has to rewind first.
    std::vector<RecordKind> kinds() {
        std::vector<RecordKind> kinds;
        RecordList& list = converter_.records;
        for (list.rewind(); !list.atEnd(); list.next())
            kinds.push_back(list.current()->kind());
        return kinds;
    }

    std::vector<int> lineNumbers() {
        std::vector<int> numbers;
        RecordList& list = converter_.records;
        for (list.rewind(); !list.atEnd(); list.next())
            numbers.push_back(list.current()->lineNumber());
        return numbers;
    }

    Converter converter_;
    // Starts with a value that is neither 0 nor -1, so a test cannot pass on a result that was not
    // set.
    int result_ = -5;
};

const std::string completedLog = "INFORMATION:parsing of input file completed\n";
const std::string abortedLog = "INFORMATION:parsing of input file abborted\n";

std::string headerLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "header " + std::to_string(i) + "\n";
    return text;
}

TEST_F(MuseDataReaderTest, AnEmptyFileIsReadCompletely) {
    EXPECT_EQ(readText(""), completedLog);
    EXPECT_EQ(result_, 0);
    EXPECT_TRUE(kinds().empty());
}

TEST_F(MuseDataReaderTest, AMissingFileCannotBeOpened) {
    EXPECT_EQ(captureStdout([&] { result_ = readMuseData(converter_, "/nonexistent/in.md"); }),
              "ERROR:couldn't open input file\n");
    EXPECT_EQ(result_, -1);
}

TEST_F(MuseDataReaderTest, AReadErrorStopsReading) {
    TemporaryFolder dir;
    EXPECT_EQ(captureStdout([&] { result_ = readMuseData(converter_, dir.path().string()); }),
              "ERROR near line 1:couldn't read input file\n" + abortedLog);
    EXPECT_EQ(result_, -1);
}

TEST_F(MuseDataReaderTest, ElevenLinesAreAllHeader) {
    EXPECT_EQ(readText("$ K:0\n" + headerLines(10)), completedLog);
    EXPECT_TRUE(kinds().empty());
    EXPECT_EQ(converter_.headerInfo.headerLineCount, 11);
    EXPECT_EQ(converter_.headerInfo.headerLines[0], padded("$ K:0"));
    EXPECT_EQ(converter_.headerInfo.headerLines[8], padded("header 8"));
}

// Billions of lines before the first "$" line must not overflow the count of header lines.
TEST_F(MuseDataReaderTest, HeaderLinesAreCountedWithoutOverflow) {
    HeaderInfo header;
    // Starting at the largest int stands in for billions of lines. A further header line returns 0
    // and the $ line returns 1, and the count stays where it is in both cases.
    header.headerLineCount = std::numeric_limits<int>::max();
    EXPECT_EQ(header.addHeaderLine(padded("one line too many").c_str()), 0);
    EXPECT_EQ(header.addHeaderLine(padded("$  Q:4").c_str()), 1);
    EXPECT_EQ(header.headerLineCount, std::numeric_limits<int>::max());
}

TEST_F(MuseDataReaderTest, RecordsBeginAtTheFirstDollarLineAfterTheHeader) {
    const std::string text = headerLines(11) + "measure 1\nC4     4        q\n$  Q:4\nmeasure 2\n";
    EXPECT_EQ(readText(text), completedLog);
    EXPECT_EQ(kinds(), (std::vector<RecordKind>{RecordKind::attributes, RecordKind::measure}));
    EXPECT_EQ(lineNumbers(), (std::vector<int>{14, 15}));
}

TEST_F(MuseDataReaderTest, CommentsAreSkippedEverywhereAndCountedAsLines) {
    const std::string text = "&\nFILENAME = 01\n&\n@ a comment\n" + headerLines(11) + "$  Q:4\n@ comment\n" +
                             "&\nC4 nothing here is read\n&\nmeasure 1\n";
    EXPECT_EQ(readText(text), completedLog);
    EXPECT_EQ(converter_.headerInfo.headerLines[0], padded("header 1"));
    EXPECT_EQ(kinds(), (std::vector<RecordKind>{RecordKind::attributes, RecordKind::measure}));
    EXPECT_EQ(lineNumbers(), (std::vector<int>{16, 21}));
}

TEST_F(MuseDataReaderTest, FirstColumnChoosesWhatHappens) {
    struct Case {
        const char* line;
        std::vector<RecordKind> kinds;
        const char* log;
        int result;
    };
    const Case cases[] = {
        {"#comment", {RecordKind::attributes}, "WARNING near line 13:unknown record type\n", 0},
        {"*   direction", {RecordKind::attributes}, "WARNING near line 13:record type not supported\n", 0},
        {"S   sound", {RecordKind::attributes}, "WARNING near line 13:record type not supported\n", 0},
        {"f   figures", {RecordKind::attributes}, "WARNING near line 13:record type not supported\n", 0},
        {"P   C17:Y", {RecordKind::attributes}, "", 0},
        {"a  appended", {RecordKind::attributes}, "", 0},
        {"/END", {RecordKind::attributes, RecordKind::end}, "", 0},
        {"back   4", {RecordKind::attributes, RecordKind::back}, "", 0},
        {"irest  4", {RecordKind::attributes, RecordKind::back}, "", 0},
        {"mdouble", {RecordKind::attributes, RecordKind::measure}, "", 0},
        {"rest   4", {RecordKind::attributes, RecordKind::note}, "", 0},
        {"gC5    6", {RecordKind::attributes, RecordKind::note}, "", 0},
        {"cC5    0        q", {RecordKind::attributes, RecordKind::note}, "", 0},
        {"", {RecordKind::attributes}, "ERROR near line 13 column 2:while parsing pitch information\n", -1},
    };
    for (const Case& c : cases) {
        Converter converter;
        int result = 0;
        const std::string log = readRecords(converter, {"$  Q:4", c.line}, &result);
        std::vector<RecordKind> kinds;
        for (converter.records.rewind(); !converter.records.atEnd(); converter.records.next())
            kinds.push_back(converter.records.current()->kind());
        EXPECT_EQ(kinds, c.kinds) << c.line;
        EXPECT_EQ(log, c.log + (c.result == 0 ? completedLog : abortedLog)) << c.line;
        EXPECT_EQ(result, c.result) << c.line;
    }
}

// The duration a chord tone may take over and the reading state start afresh with every file.
TEST_F(MuseDataReaderTest, EveryReadingStartsAfresh) {
    TemporaryFolder dir;
    writeFile(dir.file("first.md"), museFile({"$  Q:4", "C4     3        q", "&", "an open comment"}));
    writeFile(dir.file("second.md"), museFile({"$  Q:4", padded(" E4")}));
    MuseDataReader reader(converter_.recordArena, converter_.records, converter_.headerInfo, true);
    EXPECT_EQ(captureStdout([&] { result_ = reader.readFile(dir.file("first.md").c_str()); }), completedLog);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(captureStdout([&] { result_ = reader.readFile(dir.file("second.md").c_str()); }),
              "ERROR near line 13 column 6:while parsing duration\n" + abortedLog);
    EXPECT_EQ(result_, -1);
    EXPECT_EQ(kinds(),
              (std::vector<RecordKind>{RecordKind::attributes, RecordKind::note, RecordKind::attributes}));
    EXPECT_EQ(lineNumbers(), (std::vector<int>{12, 13, 12}));
}

TEST_F(MuseDataReaderTest, AFailedRecordStopsReadingAndEarlierRecordsStay) {
    EXPECT_EQ(readText(headerLines(11) + "$  Q:4\nmeasure 1\nC4    x4\nmeasure 2\n"),
              "ERROR near line 14 column 6:while parsing duration\n" + abortedLog);
    EXPECT_EQ(result_, -1);
    EXPECT_EQ(kinds(), (std::vector<RecordKind>{RecordKind::attributes, RecordKind::measure}));
}

// Record objects are created with the nothrow form of new.
TEST_F(MuseDataReaderTest, ARecordThatCannotBeCreatedStopsReading) {
    std::string log;
    {
        testsupport::AllocationFailures failures(testsupport::AllocationForm::nothrow, 0, 1);
        log = readText(headerLines(11) + "$  Q:4\n");
        EXPECT_EQ(failures.refused(), 1);
    }
    EXPECT_EQ(log, "ERROR near line 12:internal error: couldn't create record-object\n" + abortedLog);
    EXPECT_EQ(result_, -1);
}

TEST_F(MuseDataReaderTest, LinesEndingWithCarriageReturnAndLineFeedReadAsTheirText) {
    const std::string text = "@@@COM: x\r\n" + headerLines(11) + "$  K:-1   Q:4   T:1/1  C:4  D:Grave\r\n" +
                             "C6     4        q     d\r\nmeasure 2\r\n";
    EXPECT_EQ(readText(text), completedLog);
    EXPECT_EQ(kinds(),
              (std::vector<RecordKind>{RecordKind::attributes, RecordKind::note, RecordKind::measure}));
    converter_.records.rewind();
    const auto* attributes = static_cast<AttributesRecord*>(converter_.records.current());
    EXPECT_EQ(attributes->directive1(), padded("$  K:-1   Q:4   T:1/1  C:4  D:Grave").substr(30));
}

} // namespace
} // namespace vostrel
