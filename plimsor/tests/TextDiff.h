#ifndef PLIM_TESTS_TEXTDIFF_H
#define PLIM_TESTS_TEXTDIFF_H

#include <string>

namespace plim::test {

// A line-by-line account of where `actual` departs from `expected` ("-" expected, "+" actual), or
// an empty text when they are equal.
std::string textDiff(const std::string& expected, const std::string& actual);

} // namespace plim::test

#endif
