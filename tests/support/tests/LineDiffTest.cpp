#include "testsupport/LineDiff.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

const std::string header = "--- expected\n+++ actual\n";

TEST(LineDiff, EqualTextsGiveNothing) {
    EXPECT_EQ(lineDiff("", ""), "");
    EXPECT_EQ(lineDiff("a\nb\n", "a\nb\n"), "");
}

TEST(LineDiff, ShowsTheChangedLinesWithTwoLinesOfContext) {
    const struct {
        const char* what;
        std::string expected;
        std::string actual;
        std::string report;
    } cases[] = {
        {"a changed line", "1\n2\n3\n4\n5\n6\n7\n", "1\n2\n3\nx\n5\n6\n7\n",
         "@@ expected line 2, actual line 2 @@\n  2\n  3\n- 4\n+ x\n  5\n  6\n"},
        {"an added first line", "a\nb\nc\nd\n", "new\na\nb\nc\nd\n",
         "@@ expected line 1, actual line 1 @@\n+ new\n  a\n  b\n"},
        {"a removed last line", "a\nb\nc\nd\n", "a\nb\nc\n",
         "@@ expected line 2, actual line 2 @@\n  b\n  c\n- d\n"},
        {"two changes far apart", "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "x\n2\n3\n4\n5\n6\n7\n8\ny\n",
         "@@ expected line 1, actual line 1 @@\n- 1\n+ x\n  2\n  3\n"
         "@@ expected line 7, actual line 7 @@\n  7\n  8\n- 9\n+ y\n"},
        {"a carriage return", "a\r\nb\r\n", "a\r\nb\n",
         "@@ expected line 1, actual line 1 @@\n  a\\r\n- b\\r\n+ b\n"},
        {"a missing final line end", "a\nb\n", "a\nb",
         "@@ expected line 1, actual line 1 @@\n  a\n- b\n+ b [no line end]\n"},
        {"an empty text", "a\n", "", "@@ expected line 1, actual line 1 @@\n- a\n"},
        {"a line inside", "a\nb\nc\n", "a\nb\nnew\nc\n",
         "@@ expected line 1, actual line 1 @@\n  a\n  b\n+ new\n  c\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineDiff(c.expected, c.actual), header + c.report) << c.what;
}

TEST(LineDiff, KeepsTheLinesBothTextsShareInOrder) {
    // The common lines b and d stay unmarked between the changes.
    EXPECT_EQ(lineDiff("a\nb\nc\nd\ne\n", "b\nx\nd\n"),
              header + "@@ expected line 1, actual line 1 @@\n- a\n  b\n- c\n+ x\n  d\n- e\n");
}

TEST(LineDiff, ComparesLargeTextsThatDifferThroughout) {
    std::string expected;
    std::string actual;
    for (int i = 0; i < 5000; ++i) {
        expected += "e" + std::to_string(i) + "\n";
        actual += "a" + std::to_string(i) + "\n";
    }
    const std::string report = lineDiff(expected, actual);
    EXPECT_EQ(report.rfind(header + "@@ expected line 1, actual line 1 @@\n- e0\n- e1\n", 0), 0u);
    EXPECT_NE(report.find("\n- e4999\n+ a0\n"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 8), "+ a4999\n");
}

} // namespace
} // namespace testsupport
