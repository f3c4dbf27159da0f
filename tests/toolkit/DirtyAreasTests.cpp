// DirtyAreas keeps stale areas apart, merges those whose box adds little, and stays within its
// limit; whatever it merges, every point of every added area lies in a kept one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vardun/tavik/geometry/DirtyAreas.h"

namespace {

using vardun::tavik::DirtyAreas;
using vardun::tavik::Rectangle;

double areaOf(const Rectangle& r)
{
    return double(r.getWidth()) * double(r.getHeight());
}

bool inside(const Rectangle& r, double x, double y)
{
    return r.getX() <= x && x <= r.getFarCorner().x && r.getY() <= y && y <= r.getFarCorner().y;
}

/// The first point of `added` (sampled on a grid of `step`, corners included) that no kept area
/// holds, as text; empty when all are held.
std::string firstLostPoint(const std::vector<Rectangle>& kept, const Rectangle& added, double step)
{
    const double x1 = added.getFarCorner().x;
    const double y1 = added.getFarCorner().y;
    for (double y = added.getY();; y = std::min(y + step, y1)) {
        for (double x = added.getX();; x = std::min(x + step, x1)) {
            if (std::none_of(kept.begin(), kept.end(), [&](const Rectangle& k) { return inside(k, x, y); }))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (x >= x1)
                break;
        }
        if (y >= y1)
            break;
    }
    return {};
}

std::vector<Rectangle> sorted(std::vector<Rectangle> areas)
{
    std::sort(areas.begin(), areas.end(), [](const Rectangle& a, const Rectangle& b) {
        return a.getX() != b.getX() ? a.getX() < b.getX() : a.getY() < b.getY();
    });
    return areas;
}

struct Case {
    const char* name;
    std::size_t limit;
    std::vector<Rectangle> added;
    std::vector<Rectangle> kept;  // sorted by origin
};

class DirtyAreasMerging : public ::testing::TestWithParam<Case> {};

TEST_P(DirtyAreasMerging, keepsApartWhatLiesApartAndMergesWhatTheBoxAddsLittleTo)
{
    const Case& c = GetParam();
    DirtyAreas areas(c.limit);
    for (const auto& area : c.added)
        areas.add(area);
    EXPECT_EQ(sorted(areas.areas()), c.kept) << c.name;
    EXPECT_LE(areas.size(), std::max<std::size_t>(c.limit, 1)) << c.name;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, DirtyAreasMerging,
    ::testing::Values(
        Case{"emptyAndNotANumberAddNothing",
             8,
             {Rectangle(0, 0, 0, 5), Rectangle(0, 0, 5, -1), Rectangle(kNaN, 0, 5, 5), Rectangle(0, 0, kNaN, 5)},
             {}},
        Case{"aHeldAreaAddsNothing", 8, {Rectangle(0, 0, 20, 20), Rectangle(5, 5, 4, 4)}, {Rectangle(0, 0, 20, 20)}},
        Case{"aHoldingAreaTakesTheHeldOnesIn",
             8,
             {Rectangle(5, 5, 4, 4), Rectangle(100, 0, 4, 4), Rectangle(12, 2, 3, 3), Rectangle(0, 0, 20, 20)},
             {Rectangle(0, 0, 20, 20), Rectangle(100, 0, 4, 4)}},
        Case{"sideBySideBecomeOne", 8, {Rectangle(0, 0, 10, 10), Rectangle(10, 0, 10, 10)}, {Rectangle(0, 0, 20, 10)}},
        Case{"aSmallGapIsBridged", 8, {Rectangle(0, 0, 10, 10), Rectangle(12, 0, 10, 10)}, {Rectangle(0, 0, 22, 10)}},
        Case{"diagonalNeighboursStayApart",
             8,
             {Rectangle(0, 0, 10, 10), Rectangle(10, 10, 10, 10)},
             {Rectangle(0, 0, 10, 10), Rectangle(10, 10, 10, 10)}},
        Case{"farAreasStayApart",
             8,
             {Rectangle(0, 0, 4, 4), Rectangle(50, 0, 4, 4), Rectangle(0, 50, 4, 4)},
             {Rectangle(0, 0, 4, 4), Rectangle(0, 50, 4, 4), Rectangle(50, 0, 4, 4)}},
        // The third merges with the right one, which lies far from the left one; their box then
        // lies near enough to the left one to take it in too.
        Case{"aMergeThatReachesFurtherGoesOn",
             8,
             {Rectangle(0, 0, 10, 10), Rectangle(27, 0, 10, 10), Rectangle(16, 0, 10, 10)},
             {Rectangle(0, 0, 37, 10)}},
        // Full at two: the third goes with the nearer of the two, not into the box of all three.
        Case{"pastTheLimitTheNearestMerges",
             2,
             {Rectangle(0, 0, 4, 4), Rectangle(100, 100, 4, 4), Rectangle(0, 10, 4, 4)},
             {Rectangle(0, 0, 4, 14), Rectangle(100, 100, 4, 4)}},
        Case{"aLimitOfNoneKeepsOne",
             0,
             {Rectangle(0, 0, 4, 4), Rectangle(10, 10, 4, 4)},
             {Rectangle(0, 0, 14, 14)}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(DirtyAreas, manySmallScatteredAreasPastTheLimitAreAllHeldAndCoverLittleMoreThanThemselves)
{
    // Two small marks on each of 16 x 10 nodes (as ports that switch together): 320 areas.
    DirtyAreas areas(64);
    std::vector<Rectangle> added;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 16; ++column) {
            const double x = 20.5 + column * 90.0;
            const double y = 15.25 + row * 65.0;
            added.emplace_back(x, y, 11, 11);
            added.emplace_back(x + 38, y + 30, 11, 11);
        }
    double addedArea = 0;
    for (const auto& area : added) {
        areas.add(area);
        addedArea += areaOf(area);
    }
    ASSERT_LE(areas.size(), 64u);
    double keptArea = 0;
    for (const auto& kept : areas.areas())
        keptArea += areaOf(kept);
    for (const auto& area : added)
        EXPECT_EQ(firstLostPoint(areas.areas(), area, 1.0), "") << area;
    // Their bounding box is 1467 x 641: about 24 times what they cover.
    EXPECT_LT(keptArea, 8 * addedArea);
}

TEST(DirtyAreas, randomAreasAreAllHeldWithinTheLimitWhateverMerges)
{
    std::mt19937 random(67);
    std::uniform_real_distribution<double> place(0.0, 1000.0);
    std::uniform_real_distribution<double> size(0.25, 60.0);
    for (const std::size_t limit : {1u, 2u, 5u, 16u, 64u}) {
        for (int round = 0; round < 20; ++round) {
            DirtyAreas areas(limit);
            std::vector<Rectangle> added;
            const int count = 1 + int(random() % 200);
            for (int i = 0; i < count; ++i) {
                added.emplace_back(place(random), place(random), size(random), size(random));
                areas.add(added.back());
                ASSERT_LE(areas.size(), limit);
            }
            for (const auto& area : added)
                ASSERT_EQ(firstLostPoint(areas.areas(), area, 0.5), "")
                    << "limit " << limit << ", round " << round << ", " << area;
        }
    }
}

TEST(DirtyAreas, takeHandsTheAreasOverAndKeepsNone)
{
    DirtyAreas areas(4);
    areas.add(Rectangle(0, 0, 4, 4));
    areas.add(Rectangle(40, 0, 4, 4));
    const auto taken = areas.take();
    EXPECT_EQ(sorted(taken), (std::vector<Rectangle>{Rectangle(0, 0, 4, 4), Rectangle(40, 0, 4, 4)}));
    EXPECT_TRUE(areas.empty());
    areas.add(Rectangle(1, 1, 2, 2));
    EXPECT_EQ(areas.areas(), std::vector<Rectangle>{Rectangle(1, 1, 2, 2)}) << "a taken area holds nothing";
}

}  // namespace
