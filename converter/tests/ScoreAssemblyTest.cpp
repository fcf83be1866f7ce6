#include "pipeline/ScoreAssembly.h"

#include <gtest/gtest.h>

namespace vostrel::cli {
namespace {

// Two documents as the library writes them: a part on one staff with two sequences, and a part on
// two staves.
const std::string oneStaff = "{\n"
                             "\n% subtrack 1 from track 1\n"
                             "[ \\staff<1> \\stemsUp c1*1/4 { e, g } ],\n"
                             "\n% subtrack 1 from track 2\n"
                             "[ \\staff<1> \\stemsDown \\tieBegin:1 c1*1/4 ]\n"
                             "}\n";
const std::string twoStaves =
    "{\n"
    "\n% subtrack 1 from unmarked track\n"
    "[ \\staff<1> \\clef<\"g2\"> c2*1/2 \\staff<2> \\clef<\"f4\"> c0 \\staff<1> d2 ]\n"
    "}\n";

TEST(ScoreAssemblyTest, PartsFollowEachOtherWithTheirOwnStavesAndNames) {
    EXPECT_EQ(assembleScore({{oneStaff, "Violino 1"}, {twoStaves, "Organo"}}, "Sonata I, 1. Grave",
                            "Corelli, Arcangelo"),
              "{\n"
              "\n% subtrack 1 from track 1\n"
              "[ \\staff<1> \\title<\"Sonata I, 1. Grave\"> \\composer<\"Corelli, Arcangelo\"> "
              "\\instr<\"Violino 1\"> \\stemsUp c1*1/4 { e, g } ],\n"
              "\n% subtrack 1 from track 2\n"
              "[ \\staff<1> \\stemsDown \\tieBegin:1 c1*1/4 ],\n"
              "\n% subtrack 1 from unmarked track\n"
              "[ \\staff<2> \\instr<\"Organo\"> \\clef<\"g2\"> c2*1/2 \\staff<3> \\clef<\"f4\"> c0 "
              "\\staff<2> d2 ]\n"
              "}\n");
}

TEST(ScoreAssemblyTest, NamesThatAreMissingAreLeftOutAndQuotesCannotEndThem) {
    EXPECT_EQ(
        assembleScore({{twoStaves, ""}, {twoStaves, "Viola \"da\" gamba"}}, "", "Anon."),
        "{\n"
        "\n% subtrack 1 from unmarked track\n"
        "[ \\staff<1> \\composer<\"Anon.\"> \\clef<\"g2\"> c2*1/2 \\staff<2> \\clef<\"f4\"> c0 \\staff<1> d2 "
        "],\n"
        "\n% subtrack 1 from unmarked track\n"
        "[ \\staff<3> \\instr<\"Viola 'da' gamba\"> \\clef<\"g2\"> c2*1/2 \\staff<4> \\clef<\"f4\"> c0 "
        "\\staff<3> d2 ]\n"
        "}\n");
}

TEST(ScoreAssemblyTest, APartWithoutSequencesTakesNoStaffAndPassesTheTitleOn) {
    // The title moves on to the first sequence there is, and Basso keeps staff 1; the name Tacet
    // appears nowhere.
    EXPECT_EQ(assembleScore({{"{\n}\n", "Tacet"}, {"{\n[ \\staff<1> c1*1/4 ]\n}\n", "Basso"}}, "T", ""),
              "{\n[ \\staff<1> \\title<\"T\"> \\instr<\"Basso\"> c1*1/4 ]\n}\n");
}

TEST(ScoreAssemblyTest, CommentsAndTextsAreNotRead) {
    // The brackets, braces and staff tags inside both kinds of comment and inside the quoted text
    // are decoys. Were \staff<3> counted, the second part would land on staff 4 instead of 2.
    const std::string part = "{\n% [ \\staff<1> } in a comment\n"
                             "[ (* ] \\staff<2> *) \\staff<1> \\text<\"] \\staff<3> }\"> c1*1/4 ]\n}\n";
    EXPECT_EQ(assembleScore({{part, "A"}, {part, "B"}}, "", ""),
              "{\n% [ \\staff<1> } in a comment\n"
              "[ \\instr<\"A\"> (* ] \\staff<2> *) \\staff<1> \\text<\"] \\staff<3> }\"> c1*1/4 ],\n"
              "% [ \\staff<1> } in a comment\n"
              "[ \\instr<\"B\"> (* ] \\staff<2> *) \\staff<2> \\text<\"] \\staff<3> }\"> c1*1/4 ]\n}\n");
}

TEST(ScoreAssemblyTest, TempoWordsStayInTheFirstPartAndTheRoomForFiguresGoesAboveTheFirstStaff) {
    const std::string violin = "{\n[ \\staff<1> \\beamsOff \\tempo<\"Grave\"> c2*1/4 ]\n}\n";
    const std::string bass = "{\n[ \\staff<1> \\beamsOff \\staff<1,dy=16hs> \\tempo<\"Gr>ave\"> "
                             "\\text<\"6\",dy=-8hs>( c0*1/4 ) ]\n}\n";
    EXPECT_EQ(
        assembleScore({{violin, "Violino"}, {bass, "Organo"}}, "", ""),
        "{\n[ \\staff<1> \\staff<1,dy=16hs> \\instr<\"Violino\"> \\beamsOff \\tempo<\"Grave\"> c2*1/4 ],\n"
        "[ \\staff<2> \\instr<\"Organo\"> \\beamsOff \\text<\"6\",dy=-8hs>( c0*1/4 ) ]\n}\n");
}

// The engine spaces the staves of a system without the figures below them: a part with figures that
// another staff follows keeps room below its own staff. The last part with music has none below it,
// also when a part without music follows.
TEST(ScoreAssemblyTest, AStaffWithFiguresThatAnotherStaffFollowsKeepsRoomBelowIt) {
    const std::string figured = "{\n[ \\staff<1> \\staff<1,dy=12hs> \\text<\"6\",dy=-6hs>( c0*1/4 ) ],\n"
                                "[ \\staff<1> \\staff<1,dy=12hs> e0*1/4 ]\n}\n";
    const std::string bass = "{\n[ \\staff<1> c0*1/4 ]\n}\n";
    EXPECT_EQ(assembleScore({{bass, "Violone"}, {figured, "Organo"}, {bass, "Violone e Organo"}}, "", ""),
              "{\n[ \\staff<1> \\staff<1,dy=12hs> \\instr<\"Violone\"> c0*1/4 ],\n"
              "[ \\staff<2> \\instr<\"Organo\"> \\staff<2,dy=22hs> \\text<\"6\",dy=-6hs>( c0*1/4 ) ],\n"
              "[ \\staff<2> \\staff<2,dy=22hs> e0*1/4 ],\n"
              "[ \\staff<3> \\instr<\"Violone e Organo\"> c0*1/4 ]\n}\n");
    EXPECT_EQ(assembleScore({{bass, "Violone"}, {figured, "Organo"}, {"{\n}\n", "Midi"}}, "", ""),
              "{\n[ \\staff<1> \\staff<1,dy=12hs> \\instr<\"Violone\"> c0*1/4 ],\n"
              "[ \\staff<2> \\instr<\"Organo\"> \\text<\"6\",dy=-6hs>( c0*1/4 ) ],\n"
              "[ \\staff<2> e0*1/4 ]\n}\n");
}

TEST(ScoreAssemblyTest, ATitleTooWideForThePageIsDrawnSmallerOrShortened) {
    struct Case {
        std::string title;
        std::string tag;
    };
    const std::string fits = "Church Sonatas, Op. 1: Sonata I";                        // 31 characters
    const std::string wide = "Sonata in G major, op. 1, no. 9, Allegro ma non troppo"; // 54
    const std::string tooWide = "Sonata in G major, op. 1, no. 9: Allegro ma non troppo e sempre piano, "
                                "Violino primo e secondo"; // 94
    const Case cases[] = {
        {"", ""},
        {fits, " \\title<\"" + fits + "\">"},
        {wide, " \\title<\"" + wide + "\",fsize=16pt>"},
        {tooWide, " \\title<\"Sonata in G major, op. 1, no. 9: Allegro ma non troppo e...\",fsize=14pt>"},
        {std::string(80, 'x'), " \\title<\"" + std::string(59, 'x') + "...\",fsize=14pt>"},
        {"a \"quoted\" title", " \\title<\"a 'quoted' title\">"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titleTag(c.title), c.tag) << c.title;
}

} // namespace
} // namespace vostrel::cli
