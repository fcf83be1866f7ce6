#include "TestSupport.h"

#include "GmnWriter.h"
#include "MuseDataReader.h"
#include "Options.h"
#include "StandardOutputRedirect.h"

#include "vostrel/vostrel.h"

#include "testsupport/CapturedFile.h"

namespace vostrel::test {

void VostrelTest::SetUp() {
    // A derived SetUp must call this before it changes an option, or its changes are lost.
    options = Options{};
}

VostrelTest::~VostrelTest() {
    EXPECT_EQ(Record::liveCount(), 0) << "records left alive after the test";
}

std::string captureStdout(const std::function<void()>& action) {
    TemporaryFolder dir;
    const std::string path = dir.file("stdout.txt");
    {
        // The inner block ends the redirection before the file is read back.
        StandardOutputRedirect redirect(path.c_str());
        action();
    }
    return readFile(path);
}

namespace {

// What the action wrote into a temporary stream.
std::string captureStream(const std::function<void(std::FILE*)>& action) {
    testsupport::CapturedFile file;
    action(file.get());
    return file.contents();
}

} // namespace

std::string captureWriter(const std::function<void(GmnWriter&)>& action, const WriterSettings& settings) {
    return captureStream([&](std::FILE* file) {
        GmnWriter writer(file, settings);
        action(writer);
    });
}

std::string describeText(const Record& record) {
    return captureStream([&](std::FILE* file) { record.describe(file); });
}

std::string museLine(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string line(80, ' ');
    // Later fields overwrite earlier ones. A text that runs past the end lengthens the line: five
    // characters at column 79 replace two and make it 83 long, so the return cuts it back to 80.
    for (const auto& [column, text] : fields)
        line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return line.substr(0, 80);
}

std::string noteLine(const std::string& pitch, int duration,
                     std::initializer_list<std::pair<int, std::string>> more) {
    std::string line = museLine({{1, pitch}});
    if (duration >= 0) {
        const std::string digits = std::to_string(duration);
        // The last digit lands in column 8: for 12 the start index is 6, which is columns 7 and 8.
        // More than three digits would run into the pitch columns.
        line.replace(8 - digits.size(), digits.size(), digits);
    }
    for (const auto& [column, text] : more)
        line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return line;
}

std::string padded(const std::string& text) {
    return museLine({{1, text}});
}

std::string museFile(const std::vector<std::string>& recordLines) {
    std::string text;
    for (int i = 1; i <= 11; ++i)
        text += "header line " + std::to_string(i) + "\n";
    for (const std::string& line : recordLines)
        text += line + "\n";
    return text;
}

int readMuseData(Converter& converter, const std::string& path) {
    // The beam mode is taken from the options at this moment, so a test must set it before
    // reading.
    MuseDataReader reader(converter.recordArena, converter.records, converter.headerInfo,
                          beamsFromCodes(options.beamMode));
    return reader.readFile(path.c_str());
}

std::string readRecords(Converter& converter, const std::vector<std::string>& recordLines, int* result) {
    TemporaryFolder dir;
    const std::string path = dir.file("input.md");
    writeFile(path, museFile(recordLines));
    int status = 0;
    std::string log = captureStdout([&] { status = readMuseData(converter, path); });
    // A caller that passes a result judges it itself; without one, reading has to succeed, and the
    // log explains a failure.
    if (result != nullptr)
        *result = status;
    else
        EXPECT_EQ(status, 0) << log;
    return log;
}

std::vector<NoteRecord*> notesOf(RecordList& list) {
    std::vector<NoteRecord*> notes;
    for (Record* record : list) {
        if (NoteRecord* note = asNote(record))
            notes.push_back(note);
    }
    return notes;
}

int runVostrun(const std::vector<std::string>& arguments, const std::string& logPath) {
    std::vector<std::string> strings{"vostrel"};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    // Filled only once strings is complete, because growing that vector could move the characters
    // these pointers refer to.
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    return vostrun(static_cast<int>(argv.size()), argv.data(), logPath.c_str());
}

} // namespace vostrel::test
