#include "Messages.h"
#include "TestSupport.h"

namespace vostrel {
namespace {

using namespace test;

using MessagesTest = VostrelTest;

TEST_F(MessagesTest, EachFormPrintsItsOwnPartsOnOneLine) {
    struct Case {
        MessageId id;
        Severity severity;
        const char* line;
    };
    const Case cases[] = {
        {MessageId::noInputFile, Severity::error, "ERROR:no input file specified\n"},
        {MessageId::parsingCompleted, Severity::information, "INFORMATION:parsing of input file completed\n"},
        {MessageId::parsingAborted, Severity::information, "INFORMATION:parsing of input file abborted\n"},
        {MessageId::duration, Severity::error, "ERROR near line 12 column 6:while parsing duration\n"},
        {MessageId::unknownRecordType, Severity::warning, "WARNING near line 12:unknown record type\n"},
        {MessageId::inconsistentBeaming, Severity::warning, "WARNING near line 12:inconsistent beming\n"},
        {MessageId::attribute, Severity::error, "ERROR near line 12 column 6:while parsing attibute\n"},
        {MessageId::cannotCreateRecord, Severity::error,
         "ERROR near line 12:internal error: couldn't create record-object\n"},
        {MessageId::cannotOpenOutputFile, Severity::error, "ERROR:couldn't open output file\n"},
        {MessageId::cannotWriteOutputFile, Severity::error, "ERROR:couldn't write output file\n"},
    };
    for (const Case& c : cases) {
        Severity severity = Severity::information;
        const std::string printed = captureStdout([&] { severity = report(c.id, 12, 6); });
        EXPECT_EQ(printed, c.line);
        EXPECT_EQ(severity, c.severity) << c.line;
    }
}

TEST_F(MessagesTest, CatalogueSeveritiesDecideWhatStops) {
    const int errors[] = {1, 2, 3, 8, 9, 11, 12, 14, 15, 17, 18, 19, 22, 26, 27, 34, 35, 36, 37};
    const int warnings[] = {6, 7, 10, 13, 16, 20, 21, 23, 24, 25, 28, 29, 30, 31, 32, 33};
    const int informations[] = {4, 5};
    const auto severityOf = [](int id) {
        Severity severity = Severity::error;
        captureStdout([&] { severity = report(static_cast<MessageId>(id), 1, 1); });
        return severity;
    };
    for (int id : errors)
        EXPECT_EQ(severityOf(id), Severity::error) << "message " << id;
    for (int id : warnings)
        EXPECT_EQ(severityOf(id), Severity::warning) << "message " << id;
    for (int id : informations)
        EXPECT_EQ(severityOf(id), Severity::information) << "message " << id;
}

} // namespace
} // namespace vostrel
