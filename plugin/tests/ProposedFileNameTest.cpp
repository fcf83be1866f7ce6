/*
 * Checks the file name proposed from a window title: the text between the first "[" and the next
 * "]", with its last extension replaced by .gmn, or *.gmn when there is no such pair. Each case
 * gives a title and the expected name, and propose() runs the call on a prepared buffer.
 */
#include "ProposedFileName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace kelvane {
namespace {

struct TitleCase {
    std::string title;
    std::string proposed;
};

// Long titles are shown by their ends and length where gtest lists the cases, which keeps the names
// apart and short.
void PrintTo(const TitleCase& title, std::ostream* out) {
    const std::string& text = title.title;
    // The title with 250 letters prints as '[nnnnnnn...nnnnnnn]' (252 characters).
    if (text.size() <= 40) {
        *out << "'" << text << "'";
        return;
    }
    *out << "'" << text.substr(0, 8) << "..." << text.substr(text.size() - 8) << "' (" << text.size()
         << " characters)";
}

std::string propose(const std::string& title) {
    char name[proposedNameCapacity];
    // A fill without NUL bytes lets the memchr below notice a missing terminator.
    std::memset(name, '#', sizeof name);
    proposeFileName(title.c_str(), name);
    EXPECT_NE(std::memchr(name, '\0', sizeof name), nullptr) << "no NUL in the name buffer";
    return name;
}

std::string longName(std::size_t length) {
    return std::string(length, 'n');
}

class ProposedFileName : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ProposedFileName, FromWindowTitle) {
    EXPECT_EQ(propose(GetParam().title), GetParam().proposed);
}

// The extension is added only while the whole name stays within 254 characters: 250 + 4 fits, 251
// + 4 does not and goes without. With 252 letters the "]" is the 254th character of the title and
// is still found; with 253 it is the 255th.
INSTANTIATE_TEST_SUITE_P(
    Titles, ProposedFileName,
    ::testing::Values(TitleCase{"Finale - [Song.MUS]", "Song.gmn"}, TitleCase{"[a.b.c]", "a.b.gmn"},
                      TitleCase{"[noext]", "noext.gmn"}, TitleCase{"[]", ".gmn"}, TitleCase{"[.x]", ".gmn"},
                      TitleCase{"X [Song.MUS] rest", "Song.gmn"}, TitleCase{"Finale - Song.MUS", "*.gmn"},
                      TitleCase{"", "*.gmn"}, TitleCase{"a]b[c", "*.gmn"}, TitleCase{"[Song.MUS", "*.gmn"},
                      TitleCase{"Song.MUS]", "*.gmn"}, TitleCase{"notes.txt [Song]", "Song.gmn"},
                      TitleCase{"[a]b]", "a.gmn"}, TitleCase{"[[Song.MUS]", "[Song.gmn"},
                      TitleCase{"[Song.MUS] [Other.MUS]", "Song.gmn"}, TitleCase{"[x.]", "x.gmn"},
                      TitleCase{"[" + longName(250) + "]", longName(250) + ".gmn"},
                      TitleCase{"[" + longName(251) + "]", longName(251)},
                      TitleCase{"[" + longName(252) + "]", longName(252)},
                      TitleCase{"[" + longName(251) + ".]", longName(251)},
                      TitleCase{"[" + longName(248) + ".MUS]", longName(248) + ".gmn"},
                      // Only what the window title buffer holds counts: here the "]" lies beyond it.
                      TitleCase{"[" + longName(253) + "]", "*.gmn"}));

} // namespace
} // namespace kelvane
