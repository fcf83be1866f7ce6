#include "pipeline/ConversionLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vostrel::cli {
namespace {

// A message found in a log: its line and column in the file (after the offset), and its text.
struct Found {
    int line;
    int column;
    std::string reason;
};

struct LogCase {
    const char* what;
    std::string log;
    std::vector<Found> warnings;
    std::optional<Found> lastError;
};

// The part's first line is line 11 of its file.
constexpr int lineOffset = 10;

const LogCase logCases[] = {
    {"a log without messages",
     "reading file: a.msd\ncalculating times:\ngenerating gmn-file a.gmn\n",
     {},
     {}},
    {"an empty log", "", {}, {}},
    {"a warning with a line and a column, one with a line, one with neither",
     "reading file: a.msd\nWARNING near line 3 column 7:beam\nWARNING near line 4:slur\nWARNING:tie\n",
     {{13, 7, "beam"}, {14, 0, "slur"}, {0, 0, "tie"}},
     {}},
    {"CR LF line ends and a last line without one",
     "WARNING near line 2:beam\r\nERROR near line 5 column 1:parse error",
     {{12, 0, "beam"}},
     Found{15, 1, "parse error"}},
    {"the last of several errors; information is neither",
     "ERROR near line 1:first\nINFORMATION:parsing of input file completed\nERROR:second\n",
     {},
     Found{0, 0, "second"}},
    {"the text keeps what follows the first colon, blanks and colons too",
     "WARNING near line 8: a: b \n",
     {{18, 0, " a: b "}},
     {}},
    {"only a known severity as the first word makes a message",
     "reading file: WARNING.msd\nwarning:x\nWARNINGS:x\nnote WARNING:x\n  WARNING  near  line\t9:spaced\n",
     {{19, 0, "spaced"}},
     {}},
    {"a place that is no number is no place; the message stays",
     "WARNING near line x column 2:odd\nWARNING near line 6column 3:joined\n",
     {{0, 0, "odd"}, {16, 3, "joined"}},
     {}},
};

TEST(ConversionLogTest, FindsEachMessageWithItsPlace) {
    for (const LogCase& c : logCases) {
        SCOPED_TRACE(c.what);
        const std::vector<Problem> warnings = warningsAt(c.log, "a.msd", lineOffset);
        const std::vector<std::string> texts = warningsIn(c.log);
        ASSERT_EQ(warnings.size(), c.warnings.size());
        ASSERT_EQ(texts.size(), c.warnings.size());
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(warnings[i].file, "a.msd");
            EXPECT_EQ(warnings[i].line, c.warnings[i].line);
            EXPECT_EQ(warnings[i].column, c.warnings[i].column);
            EXPECT_EQ(warnings[i].reason, c.warnings[i].reason);
            EXPECT_EQ(texts[i], c.warnings[i].reason);
        }
        const std::optional<Problem> error = lastErrorIn(c.log, "a.msd", lineOffset);
        ASSERT_EQ(error.has_value(), c.lastError.has_value());
        if (error) {
            EXPECT_EQ(error->line, c.lastError->line);
            EXPECT_EQ(error->column, c.lastError->column);
            EXPECT_EQ(error->reason, c.lastError->reason);
        }
    }
}

} // namespace
} // namespace vostrel::cli
