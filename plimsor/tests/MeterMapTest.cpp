#include "MeterMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

TEST(MeterMap, LaysOutMeasuresWithUpbeatAndMeterChanges) {
    const MeterMap map(24, {{0, {4, 4}}, {96 * 2 + 36, {3, 4}}}, 36);
    const auto measures = map.measuresUntil(500);
    // upbeat of 36, 96, 96, then 3/4 from 228 on.
    std::vector<std::pair<Units, Units>> got;
    for (const Measure& m : measures)
        got.emplace_back(m.start, m.length);
    EXPECT_EQ(got, (std::vector<std::pair<Units, Units>>{
                       {0, 36}, {36, 96}, {132, 96}, {228, 72}, {300, 72}, {372, 72}, {444, 72}}));
    EXPECT_TRUE(measures[0].meterChanges);
    EXPECT_FALSE(measures[1].meterChanges);
    EXPECT_TRUE(measures[3].meterChanges);
    EXPECT_EQ(measures[3].meter, (Meter{3, 4}));
}

TEST(MeterMap, CutsAMeasureShortWhereANewMeterBegins) {
    const MeterMap map(24, {{0, {4, 4}}, {48, {2, 4}}}, 0);
    const auto measures = map.measuresUntil(100);
    ASSERT_GE(measures.size(), 2u);
    EXPECT_EQ(measures[0].length, 48);
    EXPECT_EQ(measures[1].start, 48);
    EXPECT_EQ(measures[1].length, 48);
}

} // namespace
} // namespace plim
