// The free-place search on its own: a table of areas, obstacles and wishes, and an area without
// room. The controller's additions on screen are in tests/circuitwindows/PlacementOnScreenTests.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "gui/PlacementFinder.h"
#include "support/Boxes.h"

using namespace kel::gui;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

namespace {

constexpr double kGap = PlacementFinder::kGap;

using corvane::test::apart;
using corvane::test::inside;

}  // namespace

TEST(PlacementFinder, FindsTheFreePlaceNearestTheWishInsideTheArea)
{
    const Rectangle area(0, 0, 200, 100);
    struct Case {
        const char* what;
        std::vector<Rectangle> occupied;
        Point2D preferred;
        Point2D expected;
    };
    const Case cases[] = {
        {"an empty area: its corner, the gap kept", {}, vardun::tavik::nullPoint2D, {kGap, kGap}},
        {"a free wish is kept", {}, {100, 40}, {100, 40}},
        {"a wish past the edge is pulled in", {}, {500, 500}, {200 - kGap - 50, 100 - kGap - 30}},
        // The corner is taken up to (80, 60): the nearest free x keeps the gap to it (8-px grid).
        {"past a block in the corner", {Rectangle(0, 0, 80, 60)}, vardun::tavik::nullPoint2D, {92, kGap}},
        {"unset and empty rectangles are no obstacles",
         {Rectangle(), Rectangle(10, 10, 0, 0)}, vardun::tavik::nullPoint2D, {kGap, kGap}},
        // Left of the block the nearest free x is 28 (57 away), right of it 124 (39 away).
        {"a wish on a block moves to the nearest free side",
         {Rectangle(90, 0, 20, 100)}, {85, 20}, {124, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto place = PlacementFinder::findPlace(area, 50, 30, c.occupied, c.preferred);
        EXPECT_EQ(place, c.expected);
        const Rectangle box(place.x, place.y, 50, 30);
        EXPECT_TRUE(inside(box, area));
        for (const auto& r : c.occupied)
            if (r.isSet() && r.getWidth() > 0)
                EXPECT_TRUE(apart(box, r));
    }
}

TEST(PlacementFinder, AFullAreaHasNoFreePlaceAndGivesTheLeastCoveringOne)
{
    const Rectangle area(0, 0, 200, 100);
    // Everything but a strip on the right is taken; the strip is too narrow for the gap.
    const std::vector<Rectangle> occupied = {Rectangle(0, 0, 150, 100)};
    EXPECT_FALSE(PlacementFinder::findFreePlace(area, 40, 30, occupied).has_value());
    const auto place = PlacementFinder::findPlace(area, 40, 30, occupied);
    EXPECT_TRUE(inside(Rectangle(place.x, place.y, 40, 30), area));
    EXPECT_GE(place.x, 150 - 40) << "the candidate that covers the block least lies at the block's far edge";

    // A box larger than the area goes to its corner.
    EXPECT_EQ(PlacementFinder::findPlace(area, 300, 30, {}), Point2D(kGap, kGap));
    EXPECT_FALSE(PlacementFinder::findFreePlace(area, 300, 30, {}).has_value());
}

