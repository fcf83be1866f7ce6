#include "DurationText.h"

#include "HostDouble.h"
#include "HostRecords.h"
#include "WrittenText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kelvane {
namespace {

using test::HostDouble;
using test::writtenText;

// Equal durations give the reduced fraction of a whole note: 1536/4096 becomes "*3/8", and a
// numerator of 1 is left out, as in "/4". A played value within one unit of 2/3 or 4/5 of the
// notated one counts as a tuplet: for 1024, 2/3 truncates to 682, so 683 gives "/6" but 684 gives
// "*684/4096". The tuplet fraction is not reduced, hence "*3/6" for 3072 played as 2048. A whole
// note played as 2731 stays in units.
TEST(WriteDuration, PlainTripletQuintupletAndUnmatched) {
    const struct {
        std::int64_t notated;
        std::int64_t played;
        const char* expected;
    } cases[] = {
        {1024, 1024, "/4"},
        {1536, 1536, "*3/8"},
        {4096, 4096, "*1"},
        {8192, 8192, "*2"},
        {3072, 3072, "*3/4"},
        {512, 512, "/8"},
        {64, 64, "/64"},
        {1, 1, "/4096"},
        {0, 0, "*0"},
        {12288, 12288, "*3"},
        {6144, 6144, "*3/2"},
        {1024, 683, "/6"},
        {512, 341, "/12"},
        {2048, 1365, "/3"},
        {256, 171, "/24"},
        {3072, 2048, "*3/6"},
        {1024, 682, "/6"},
        {1024, 684, "*684/4096"},
        {512, 410, "/10"},
        {1024, 819, "/5"},
        {1024, 900, "*900/4096"},
        {4096, 2731, "*2731/4096"},
        {1024, 1, "/4096"},
        {1024, 685, "*685/4096"},
        {1024, 0, "*0/4096"},
        {1024, 2048, "*2048/4096"},
        {1536, 1024, "*3/12"},
        {-1024, -1024, "*-1/4"},
        {-1024, -684, "*-684/4096"}, // 2 x -1024 / 3 truncates to -682, which is 2 away
        {-1024, -683, "*-1/6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writtenText([&](TextOutput& output) { writeDuration(output, c.notated, c.played); }),
                  c.expected)
            << "(" << c.notated << ", " << c.played << ")";
    }
}

TEST(WriteTupletDuration, ExactWhereThePlainRulesRound) {
    const struct {
        std::int64_t notated;
        std::int64_t played;
        TupletRatio ratio;
        const char* expected;
    } cases[] = {
        {1024, 439, {7, 3}, "*3/28"},       // a quarter of a 7:3 tuplet, which the plain rules round
        {256, 146, {7, 4}, "/28"},          // a septuplet sixteenth
        {512, 341, {3, 2}, "/12"},          // a triplet as the plain rules write it
        {3072, 2048, {3, 2}, "*3/6"},       // with their unreduced text
        {512, 410, {5, 4}, "/10"},          // a quintuplet
        {1024, 341, {6, 2}, "/12"},         // a quarter of a 6:2 tuplet
        {256, 68, {15, 4}, "/60"},          // nested: 5:2 inside 3:2
        {2048, 1024, {2, 1}, "*1024/4096"}, // exact in host units: the plain text
        {1024, 1024, {1, 1}, "/4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writtenText(
                      [&](TextOutput& output) { writeTupletDuration(output, c.notated, c.played, c.ratio); }),
                  c.expected)
            << "(" << c.notated << ", " << c.played << ", " << c.ratio.actual << ":" << c.ratio.normal << ")";
    }
    EXPECT_EQ(writtenText([](TextOutput& output) {
                  writeTupletFiller(output, Filler::empty, 1024, 439, {7, 3});
              }),
              "empty*3/28 ");
}

TEST(MeasureMeter, ReadsBeatsAndBeatLengthOfTheMeasureSpec) {
    const struct {
        int beats;
        int beatLength;
        std::int32_t numerator;
        std::int32_t denominator;
    } cases[] = {
        {4, 1024, 4, 4}, {2, 1536, 6, 8}, {3, 512, 3, 8},  {2, 2048, 2, 2},
        {1, 4096, 1, 1}, {5, 1024, 5, 4}, {7, 256, 7, 16}, {3, 3072, 9, 4},
    };
    HostDouble host;
    int measure = 1;
    for (const auto& c : cases) {
        host.setMeasureSpec(measure, c.beats, c.beatLength);
        std::int32_t numerator = -1;
        std::int32_t denominator = -1;
        measureMeter(static_cast<std::int16_t>(measure), &numerator, &denominator);
        EXPECT_EQ(numerator, c.numerator) << c.beats << " beats of " << c.beatLength;
        EXPECT_EQ(denominator, c.denominator) << c.beats << " beats of " << c.beatLength;
        ++measure;
    }
    EXPECT_EQ(host.calls().front(), "HostLoadRecord(SOMS,1)");
    EXPECT_EQ(host.calls().size(), std::size(cases));
    EXPECT_TRUE(host.protocolErrors().empty());
}

TEST(MeasureMeter, MeasureWithoutMeasureSpecIsCommonTime) {
    HostDouble host;
    host.setMeasureSpec(1, 3, 1024);
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    measureMeter(-2, &numerator, &denominator);
    EXPECT_EQ(numerator, 4);
    EXPECT_EQ(denominator, 4);
    EXPECT_EQ(host.calls(), std::vector<std::string>{"HostLoadRecord(SOMS,-2)"});
}

// The cases keep the sum's denominator when the added one divides it: 3/8 + 1/4 is 5/8. Otherwise
// the denominators are multiplied: 1/4 + 3/8 is (8 + 12)/32, which stays 20/32.
TEST(AddFraction, AddsWithoutReducing) {
    const struct {
        std::int64_t a, b, p, q;
        std::int64_t sumP, sumQ;
    } cases[] = {
        {1, 4, 3, 8, 5, 8}, {3, 8, 1, 4, 20, 32}, {4, 4, 0, 1, 4, 4},
        {3, 4, 4, 4, 7, 4}, {1, 2, 7, 4, 9, 4},   {6, 8, 0, 1, 6, 8},
    };
    for (const auto& c : cases) {
        // addFraction changes the sum in place, so it works on copies of the constant case.
        std::int64_t p = c.p;
        std::int64_t q = c.q;
        addFraction(c.a, c.b, &p, &q);
        EXPECT_EQ(p, c.sumP) << c.p << "/" << c.q << " + " << c.a << "/" << c.b;
        EXPECT_EQ(q, c.sumQ) << c.p << "/" << c.q << " + " << c.a << "/" << c.b;
    }
}

// The rest is the measure's length minus the position: 6/8 is 3072 units, so from 512 there are
// 2560 left, written "*5/8". At or past the end, with a zero in the meter, or with a denominator
// such as 3 that does not divide 4096, the result is false and nothing is written.
TEST(WriteMeasureFill, FillsTheRestOfTheMeasure) {
    const struct {
        std::int64_t position;
        std::int32_t numerator, denominator;
        Filler filler;
        bool result;
        const char* text; // what is written
    } cases[] = {
        {3072, 4, 4, Filler::rest, true, "_/4 "},
        {3072, 4, 4, Filler::empty, true, "empty/4 "},
        {0, 4, 4, Filler::rest, true, "_*1 "},
        {1024, 3, 4, Filler::rest, true, "_/2 "},
        {512, 6, 8, Filler::empty, true, "empty*5/8 "},
        {4096, 4, 4, Filler::rest, false, ""},
        {5000, 4, 4, Filler::rest, false, ""},
        {0, 1, 3, Filler::rest, false, ""},
        {0, 4, 0, Filler::rest, false, ""},
        {0, 0, 4, Filler::rest, false, ""},
        {100, 1, 4096, Filler::empty, false, ""},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a call that returns nothing useful
        // cannot pass by chance.
        bool result = !c.result;
        const std::string text = writtenText([&](TextOutput& output) {
            result = writeMeasureFill(output, c.position, c.numerator, c.denominator, c.filler);
        });
        EXPECT_EQ(result, c.result) << "position " << c.position << " in " << c.numerator << "/"
                                    << c.denominator;
        EXPECT_EQ(text, c.text) << "position " << c.position << " in " << c.numerator << "/" << c.denominator;
    }
}

// The filler follows the tuplet rule of writeDuration, so 1024 played as 683 gives "/6".
TEST(WriteFiller, RestOrInvisibleEventWithItsDuration) {
    const struct {
        Filler filler;
        std::int64_t notated, played;
        const char* text;
    } cases[] = {
        {Filler::rest, 1024, 1024, "_/4 "},
        {Filler::empty, 1024, 1024, "empty/4 "},
        {Filler::rest, 1024, 683, "_/6 "},
        {Filler::empty, 3072, 3072, "empty*3/4 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            writtenText([&](TextOutput& output) { writeFiller(output, c.filler, c.notated, c.played); }),
            c.text);
    }
}

// Unlike a duration, 8/4 is not shortened to 2, and 20/32 stays as addFraction leaves it.
TEST(WriteFractionFiller, WritesTheFractionUnreduced) {
    EXPECT_EQ(writtenText([](TextOutput& output) { writeFractionFiller(output, Filler::rest, 8, 4); }),
              "_*8/4 ");
    EXPECT_EQ(writtenText([](TextOutput& output) { writeFractionFiller(output, Filler::empty, 20, 32); }),
              "empty*20/32 ");
}

} // namespace
} // namespace kelvane
