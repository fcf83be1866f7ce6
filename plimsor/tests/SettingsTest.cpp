#include "Settings.h"

#include <gtest/gtest.h>

namespace plim {
namespace {

TEST(Settings, DefaultsSuitExportedAndPlayedFiles) {
    const Settings s;
    EXPECT_EQ(s.finestDivision, 8);
    EXPECT_TRUE(s.triplets);
    EXPECT_TRUE(s.graceNotes);
    EXPECT_EQ(s.maxVoices, 4);
    EXPECT_EQ(s.drums, DrumPolicy::omit);
    EXPECT_TRUE(s.title);
    EXPECT_TRUE(s.instrumentNames);
    EXPECT_TRUE(s.tempo);
}

// Each value in this text differs from its default (finest 4 instead of 8, two voices instead of
// four, and so on), so a key that was skipped would fail its check. The text also mixes spacing,
// trailing comments and the spellings no, off, false and 0.
TEST(Settings, ReadsEveryKeyWithCommentsAndBlanks) {
    SettingsError error;
    const auto s = parseSettings(R"(# plimsor settings
[grid]
finest = 1/16      # sixteenths at the finest
triplets=no
  grace-notes = off

[voices]
max-voices = 2
drums = staff
[output]
title = no
instrument-names = false
tempo = 0
)",
                                 error);
    ASSERT_TRUE(s.has_value()) << error.line << ": " << error.message;
    EXPECT_EQ(s->finestDivision, 4);
    EXPECT_FALSE(s->triplets);
    EXPECT_FALSE(s->graceNotes);
    EXPECT_EQ(s->maxVoices, 2);
    EXPECT_EQ(s->drums, DrumPolicy::staff);
    EXPECT_FALSE(s->title);
    EXPECT_FALSE(s->instrumentNames);
    EXPECT_FALSE(s->tempo);
}

// The first line holds only a carriage return and the second only a comment; neither may count as
// a malformed line.
TEST(Settings, AnEmptyTextMeansTheDefaults) {
    SettingsError error;
    const auto s = parseSettings("\r\n# nothing here\n", error);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->finestDivision, Settings{}.finestDivision);
}

// Windows editors may begin a file saved as UTF-8 with a byte order mark.
TEST(Settings, ReadsAFileThatBeginsWithAByteOrderMark) {
    SettingsError error;
    // The mark stands directly before the bracket, so unless it is skipped the first line does not
    // begin with a section header.
    const auto s = parseSettings("\xEF\xBB\xBF[grid]\r\ntriplets = no\r\n", error);
    ASSERT_TRUE(s.has_value()) << error.line << ": " << error.message;
    EXPECT_FALSE(s->triplets);
}

// The division is the number of parts a quarter note is cut into: 1/4 gives 1, 1/16 gives 4 and
// 1/64 gives 16.
TEST(Settings, ReadsEveryFinestValue) {
    for (const auto& [text, division] : std::vector<std::pair<std::string, int>>{
             {"1/4", 1}, {"1/8", 2}, {"1/16", 4}, {"1/32", 8}, {"1/64", 16}}) {
        SettingsError error;
        const auto s = parseSettings("[grid]\nfinest = " + text + "\r\n", error);
        ASSERT_TRUE(s.has_value()) << text << ": " << error.message;
        EXPECT_EQ(s->finestDivision, division) << text;
    }
}

struct Malformed {
    const char* text;
    int line;
    const char* message;
};

// GoogleTest finds this overload through the namespace of Malformed and uses it to show the
// parameter; without it the struct would be printed as raw bytes.
void PrintTo(const Malformed& malformed, std::ostream* out) {
    *out << malformed.message;
}

class MalformedSettings : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedSettings, AreRefusedWithLineAndReason) {
    SettingsError error;
    EXPECT_FALSE(parseSettings(GetParam().text, error).has_value());
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_EQ(error.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSettings,
    testing::Values(
        Malformed{"[grid\nfinest = 1/8\n", 1, "section header without a closing ']'"},
        Malformed{"# comment\n[colours]\n", 2, "unknown section [colours]"},
        Malformed{"finest = 1/8\n", 1, "'finest' comes before any [section]"},
        Malformed{"[grid]\n\nfinest 1/8\n", 3, "expected 'key = value' or '[section]', got 'finest 1/8'"},
        Malformed{"[grid]\nfinest = 1/12\n", 2, "'finest' must be 1/4, 1/8, 1/16, 1/32 or 1/64, not '1/12'"},
        Malformed{"[grid]\ntriplets = maybe\n", 2, "'triplets' must be yes or no, not 'maybe'"},
        Malformed{"[voices]\nmax-voices = 9\n", 2, "'max-voices' must be a number from 1 to 8, not '9'"},
        Malformed{"[voices]\ndrums = keep\n", 2, "'drums' must be omit or staff, not 'keep'"},
        Malformed{"[output]\nfinest = 1/8\n", 2, "unknown key 'finest' in [output]"},
        Malformed{"[grid]\ntriplets =\n", 2, "'triplets' must be yes or no, not ''"}));

} // namespace
} // namespace plim
