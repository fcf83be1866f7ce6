#pragma once

#include <string>

namespace testsupport {

// A readable account of where `actual` departs from `expected`, for failure messages: the differing
// lines marked "-" (expected only) and "+" (actual only) with two lines of context, each group headed
// by its line numbers; carriage returns shown as "\r" and a last line without its line end marked.
// Empty when the texts are equal.
std::string lineDiff(const std::string& expected, const std::string& actual);

} // namespace testsupport
