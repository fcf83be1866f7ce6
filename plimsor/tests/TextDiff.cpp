/*
 * Compares two texts by line position and writes both versions of a line where they part. Nothing
 * is realigned after an insertion: expected "a, b" against actual "a, c, b", one letter a line,
 * gives "- b", "+ c" and "+ b".
 */
#include "TextDiff.h"

#include <sstream>
#include <vector>

namespace plim::test {

namespace {

// std::getline drops the line feed, so "a" and "a\n" both give the single line "a".
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

} // namespace

std::string textDiff(const std::string& expected, const std::string& actual) {
    if (expected == actual)
        return {};
    const auto a = lines(expected);
    const auto b = lines(actual);
    std::ostringstream diff;
    bool linesDiffer = false;
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        // A null pointer marks the side that has run out of lines; the longer text then reports
        // its remaining lines alone.
        const std::string* x = i < a.size() ? &a[i] : nullptr;
        const std::string* y = i < b.size() ? &b[i] : nullptr;
        if (x != nullptr && y != nullptr && *x == *y) {
            diff << "  " << *x << "\n";
            continue;
        }
        linesDiffer = true;
        if (x != nullptr)
            diff << "- " << *x << "\n";
        if (y != nullptr)
            diff << "+ " << *y << "\n";
    }
    // The lines keep their carriage returns, so equal lines leave only the final line feed.
    if (!linesDiffer)
        diff << "(the texts differ only in the final line feed)\n";
    return diff.str();
}

} // namespace plim::test
