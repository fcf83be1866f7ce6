#include "LyricText.h"

#include "HostDouble.h"
#include "HostRecords.h"
#include "WrittenText.h"
#include "kelvane/FinaleHostApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kelvane {
namespace {

using test::HostDouble;
using test::writtenText;

class FormatLyric : public ::testing::Test {
protected:
    // Looks up the syllable of the entry as the entry writer does and writes the opening of its
    // lyrics tag.
    void format(const char* dy = "0", const char* size = "12") {
        const Syllable syllable = loadSyllable(entryNumber);
        written = writtenText([&](TextOutput& output) { writeLyricOpening(output, syllable, dy, size); });
    }

    // The host calls that the syllable lookup made.
    std::vector<std::string> lyricCalls() const {
        // Record loads are listed first and text loads after them, grouped by function; the list
        // does not show how the two kinds interleaved.
        std::vector<std::string> calls = host.callsOf("HostLoadRecord");
        for (const std::string& call : host.callsOf("HostLoadText")) {
            calls.push_back(call);
        }
        return calls;
    }

    // Holds every test to the host's calling rules, including those that check only the written
    // text.
    void TearDown() override { EXPECT_TRUE(host.protocolErrors().empty()); }

    static constexpr int entryNumber = 4711;
    HostDouble host;
    std::string written;
};

TEST_F(FormatLyric, FirstTagAnswers) {
    host.setLyric(FINALE_TAG_LYRIC_FIRST, entryNumber, "la");
    format();
    EXPECT_EQ(written, "\\lyrics<\"la\", dy=0hs, fsize=12pt>( ");
    EXPECT_EQ(lyricCalls(),
              (std::vector<std::string>{"HostLoadRecord(edve,4711)", "HostLoadText(edve,1,-1)"}));
}

TEST_F(FormatLyric, ThirdTagIsTheOnePassedToLoadText) {
    // Two failed lookups come before the hit, and the text must then be asked for with the tag
    // that answered, not with the first one.
    host.setLyric(FINALE_TAG_LYRIC_THIRD, entryNumber, "lo");
    format();
    EXPECT_EQ(written, "\\lyrics<\"lo\", dy=0hs, fsize=12pt>( ");
    EXPECT_EQ(lyricCalls(),
              (std::vector<std::string>{"HostLoadRecord(edve,4711)", "HostLoadRecord(edch,4711)",
                                        "HostLoadRecord(edse,4711)", "HostLoadText(edse,1,-1)"}));
}

TEST_F(FormatLyric, SecondTagWinsOverThird) {
    host.setLyric(FINALE_TAG_LYRIC_SECOND, entryNumber, "chorus");
    host.setLyric(FINALE_TAG_LYRIC_THIRD, entryNumber, "section");
    format();
    EXPECT_EQ(written, "\\lyrics<\"chorus\", dy=0hs, fsize=12pt>( ");
}

TEST_F(FormatLyric, NoTagAnswersGivesTheUnknownLyricTag) {
    // The lyric belongs to entry 4712, so a lookup for 4711 that ignored the entry number would
    // find it.
    host.setLyric(FINALE_TAG_LYRIC_FIRST, entryNumber + 1, "other entry");
    format();
    EXPECT_EQ(written, " (* unknown lyrictype*) \\lyrics<\"\">( ");
    // Three record loads and no text load: without a record there is nothing to ask a text for.
    EXPECT_EQ(lyricCalls().size(), 3u);
}

TEST_F(FormatLyric, OffsetAndSizeAreTakenAsTyped) {
    host.setLyric(FINALE_TAG_LYRIC_FIRST, entryNumber, "la");
    format("-2.5", "123456789");
    EXPECT_EQ(written, "\\lyrics<\"la\", dy=-2.5hs, fsize=123456789pt>( ");
}

TEST_F(FormatLyric, DoubleQuotesOfTheSyllableAreEscaped) {
    host.setLyric(FINALE_TAG_LYRIC_FIRST, entryNumber, "say \"hi\"");
    format();
    EXPECT_EQ(written, "\\lyrics<\"say \\\"hi\\\"\", dy=0hs, fsize=12pt>( ");
}

TEST_F(FormatLyric, OtherCharactersStayAsTheyAre) {
    host.setLyric(FINALE_TAG_LYRIC_FIRST, entryNumber, "a\\b<c>,d'");
    format();
    EXPECT_EQ(written, "\\lyrics<\"a\\b<c>,d'\", dy=0hs, fsize=12pt>( ");
}

// A backslash that would join the closing quote, or the escape of a quote, into another escape
// ends the text too early; only there is it doubled.
TEST_F(FormatLyric, BackslashesBeforeAQuoteOrAtTheEndAreEscaped) {
    // In the second case the syllable x\"y becomes x\\\"y: the backslash before the quote is
    // doubled, then the quote gets its own. In the last case the backslash precedes a plain letter
    // and stays single.
    const struct {
        const char* syllable;
        const char* written;
    } cases[] = {
        {"a\\", "a\\\\"},
        {"x\\\"y", "x\\\\\\\"y"},
        {"\\\\", "\\\\\\\\"},
        {"a\\b", "a\\b"},
    };
    for (const auto& c : cases) {
        host.setLyric(FINALE_TAG_LYRIC_FIRST, entryNumber, c.syllable);
        format();
        EXPECT_EQ(written, std::string("\\lyrics<\"") + c.written + "\", dy=0hs, fsize=12pt>( ")
            << c.syllable;
    }
}

TEST_F(FormatLyric, LongestSyllableOfQuotesStillFits) {
    // Escaping doubles the length, from 255 characters to 510, and none of them may be lost.
    host.setLyric(FINALE_TAG_LYRIC_FIRST, entryNumber, std::string(255, '"'));
    format();
    std::string escaped;
    for (int i = 0; i < 255; ++i) {
        escaped += "\\\"";
    }
    EXPECT_EQ(written, "\\lyrics<\"" + escaped + "\", dy=0hs, fsize=12pt>( ");
}

TEST_F(FormatLyric, UnterminatedHostTextIsCutAtTheBufferEnd) {
    host.setLyric(FINALE_TAG_LYRIC_FIRST, entryNumber, "ab");
    host.setUnterminatedTexts();
    format();
    std::string syllable;
    for (int i = 0; i < 255; ++i) {
        // The host repeats "ab" without an end, so the kept 255 characters alternate and finish
        // with an "a".
        syllable += "ab"[i % 2];
    }
    EXPECT_EQ(written, "\\lyrics<\"" + syllable + "\", dy=0hs, fsize=12pt>( ");
}

TEST_F(FormatLyric, UnterminatedOptionTextsAreCutAtTheirBuffer) {
    host.setLyric(FINALE_TAG_LYRIC_FIRST, entryNumber, "la");
    // Texts that fill their 12 bytes without a NUL are read only within them.
    struct {
        // The members follow one another in memory, so reading past one text would bring eights or
        // exclamation marks into the output.
        char dyText[12];
        char sizeText[12];
        char guard[4] = "!!!";
    } texts;
    std::memset(texts.dyText, '7', sizeof texts.dyText);
    std::memset(texts.sizeText, '8', sizeof texts.sizeText);
    format(texts.dyText, texts.sizeText);
    // Eleven of the twelve characters come out, as the last byte of each buffer is not counted as
    // text.
    EXPECT_EQ(written, "\\lyrics<\"la\", dy=77777777777hs, fsize=88888888888pt>( ");
}

} // namespace
} // namespace kelvane
