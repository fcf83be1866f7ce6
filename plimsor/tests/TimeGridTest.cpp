#include "TimeGrid.h"

#include "MeterMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace plim {
namespace {

TEST(TimeGrid, AllowsPlainAndTripletDivisionsUpToTheFinestValue) {
    Settings settings;
    EXPECT_EQ(TimeGrid(settings).divisions(), (std::vector<int>{1, 2, 3, 4, 6, 8, 12}));
    EXPECT_EQ(TimeGrid(settings).unitsPerQuarter(), 48);
    settings.triplets = false;
    settings.finestDivision = 4;
    EXPECT_EQ(TimeGrid(settings).divisions(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(TimeGrid(settings).unitsPerQuarter(), 16); // 1/64 of a whole note always whole units
    settings.finestDivision = 1;
    EXPECT_EQ(TimeGrid(settings).divisions(), (std::vector<int>{1}));
    EXPECT_EQ(TimeGrid(settings).unitsPerQuarter(), 16);
}

// A time signature may have a denominator up to 64; its measures must be whole grid units on every grid.
TEST(TimeGrid, HoldsWholeMeasuresOfEveryMeterAFileCanGive) {
    for (int finest : {1, 2, 4, 8, 16})
        for (bool triplets : {false, true}) {
            Settings settings;
            settings.finestDivision = finest;
            settings.triplets = triplets;
            const MeterMap map(TimeGrid(settings).unitsPerQuarter(), {}, 0);
            for (int denominator = 1; denominator <= 64; denominator *= 2)
                EXPECT_EQ(map.measureLength({3, denominator}) * denominator,
                          3 * 4 * TimeGrid(settings).unitsPerQuarter())
                    << "3/" << denominator << " with the finest grid 1/" << 4 * finest
                    << (triplets ? " and triplets" : "");
        }
}

} // namespace
} // namespace plim
