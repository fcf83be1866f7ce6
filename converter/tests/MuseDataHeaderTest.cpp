#include "pipeline/MuseDataHeader.h"

#include <gtest/gtest.h>

namespace vostrel::cli {
namespace {

// Eleven header lines after a comment block, as the published parts have them.
std::string part(const std::string& reference, const std::string& work, const std::string& movement,
                 const std::string& name) {
    return reference +
           "&&&&\r\nFILENAME = 01\r\n&&&&\r\n(C) 1993\r\nID: x\r\nTIMESTAMP: x\r\n08/16/93 S. R.\r\n" +
           "WK#:1,1 MV#:1\r\nAugener\r\n" + work + "\r\n" + movement + "\r\n" + name + "   \r\n\r\n" +
           "Group memberships: score\r\nscore: part 1 of 4\r\n$  K:0 Q:4\r\n";
}

TEST(MuseDataHeaderTest, TitleComposerAndPartName) {
    struct Case {
        const char* what;
        std::string text;
        std::string title;
        std::string composer;
        std::string partName;
    };
    const std::string corelli = "@@@COM: Corelli, Arcangelo\r\n@@@OPR: Church Sonatas, Op. 1: Sonata I\r\n"
                                "@@@OTL: Grave\r\n@@@ONM: 1\r\n@@@\r\n@ a comment: with a colon\r\n";
    // In a pattern a known key is replaced by its text and an unknown one by nothing, while a
    // reference without its closing brace stays as written: @{XYZ}A @{OTL gives A @{OTL.
    const Case cases[] = {
        {"the reference title pattern",
         part(corelli + "@@@title: @{OPR}, @{ONM}. @{OTL}\r\n", "W", "M", "Violino 1"),
         "Church Sonatas, Op. 1: Sonata I, 1. Grave", "Corelli, Arcangelo", "Violino 1"},
        {"a pattern with an unknown key and an unclosed reference",
         part("@@@title: @{XYZ}A @{OTL\r\n", "W", "M", "V"), "A @{OTL", "", "V"},
        {"work and movement of the reference", part(corelli, "W", "M", "Violone"),
         "Church Sonatas, Op. 1: Sonata I, Grave", "Corelli, Arcangelo", "Violone"},
        {"the header's work and movement titles", part("", "String Quartet", "Allegro", "Violin 1"),
         "String Quartet, Allegro", "", "Violin 1"},
        {"a blank movement title", part("", "String Quartet", "", "Viola"), "String Quartet", "", "Viola"},
        {"LF line ends", "a\nb\nc\nd\ne\nf\nWork\nMove\nCello\n", "Work, Move", "", "Cello"},
        {"a short header", "a\nb\n", "", "", ""},
    };
    for (const Case& c : cases) {
        const MuseDataHeader header = readMuseDataHeader(c.text);
        EXPECT_EQ(header.title(), c.title) << c.what;
        EXPECT_EQ(header.composer(), c.composer) << c.what;
        EXPECT_EQ(header.partName, c.partName) << c.what;
    }
}

TEST(MuseDataHeaderTest, TheTrailersReferencesFillTheTitle) {
    const std::string text =
        part("@@@ONM: 9\r\n", "Sonata in G major, op. @{OPS}, no. @{ONM}", "Allegro", "Violone");
    const std::string trailer = "@@@OPS: 1\r\n@@@ONM: 2\r\n@@@COM: Corelli, Arcangelo\r\n";
    const MuseDataHeader header = readMuseDataHeader(text, trailer);
    // The part's own record of a key comes before the trailer's.
    EXPECT_EQ(header.title(), "Sonata in G major, op. 1, no. 9, Allegro");
    EXPECT_EQ(header.composer(), "Corelli, Arcangelo");
    EXPECT_EQ(readMuseDataHeader(text).title(), "Sonata in G major, op. , no. 9, Allegro");
}

TEST(MuseDataHeaderTest, APartEndsLikeMuseData) {
    EXPECT_TRUE(endsLikeMuseData("a\r\n/END\r\n"));
    EXPECT_TRUE(endsLikeMuseData("a\n/FINE"));
    EXPECT_TRUE(endsLikeMuseData("&\n/END\n&\n/END  \n"));
    EXPECT_FALSE(endsLikeMuseData(""));
    EXPECT_FALSE(endsLikeMuseData("\x7f"
                                  "ELF\n"));
    EXPECT_FALSE(endsLikeMuseData("a\n&\n/END\n"));
    EXPECT_FALSE(endsLikeMuseData("a\n /END\n"));
}

TEST(MuseDataHeaderTest, OnlyTheFirstRecordOfAKeyCounts) {
    EXPECT_EQ(readMuseDataHeader("@@@COM: A\n@@@COM: B\n").composer(), "A");
}

} // namespace
} // namespace vostrel::cli
