/*
 * Finds room for a group of circuit components and moves the group there. placeInView takes the
 * viewport's rectangle and hands on to placeIn, which measures the group with its flags, collects
 * the obstacles, runs the search and passes the corner found to moveGroup. The search works on
 * plain rectangles and keeps nothing between calls, so findPlace and findFreePlace need no view;
 * they differ in what they answer when no place is free. The offset of a move comes from the old
 * bounds, so the group is measured before any member moves.
 */
#include "gui/PlacementFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/geometry/detail/RectangleUnion.h"

namespace kel::gui {

using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using namespace components;

namespace {

// Keeps unset, non-finite and empty boxes out of the geometry; a NaN width or height fails the
// comparison with 0 too.
bool usable(const Rectangle& r)
{
    return r.isSet() && std::isfinite(r.getX()) && std::isfinite(r.getY()) && r.getWidth() > 0 && r.getHeight() > 0;
}

/// The area two boxes share; 0 when they only touch or are apart.
double overlap(const Rectangle& a, const Rectangle& b)
{
    const double w = std::min(a.getFarCorner().x, b.getFarCorner().x) - std::max(a.getX(), b.getX());
    const double h = std::min(a.getFarCorner().y, b.getFarCorner().y) - std::max(a.getY(), b.getY());
    return w > 0 && h > 0 ? w * h : 0.0;
}

/// `r` grown by `by` on every side.
Rectangle grown(const Rectangle& r, double by)
{
    return Rectangle(r.getX() - by, r.getY() - by, r.getWidth() + 2 * by, r.getHeight() + 2 * by);
}

/// Members of the group, and the flags that name them.
std::set<const vardun::tavik::components::AComponent*> groupSet(const PlacementFinder::Components& group)
{
    // Raw pointers borrowed from the group, used for identity tests. Null entries are left out, so
    // looking up a null pointer finds nothing; obstacles relies on that for links with a missing
    // end.
    std::set<const vardun::tavik::components::AComponent*> members;
    for (const auto& member : group)
        if (member)
            members.insert(member.get());
    return members;
}

// A flag without a target belongs to no group, so obstacles treats it like any other child.
bool isFlagOf(const vardun::tavik::components::AComponent& child,
              const std::set<const vardun::tavik::components::AComponent*>& members)
{
    const auto* flag = dynamic_cast<const KelFlag*>(&child);
    return flag != nullptr && flag->getTarget() && members.count(flag->getTarget().get()) > 0;
}

Point2D centreOf(const vardun::tavik::components::AComponent& component)
{
    const Rectangle bounds = component.getBounds();
    return Point2D(bounds.getX() + bounds.getWidth() * 0.5, bounds.getY() + bounds.getHeight() * 0.5);
}

/// The line of a link from centre to centre as a chain of small squares, one every kStep: the search
/// knows rectangles only, and the link's own bounds would block the whole box its line spans.
void addLineOf(const KelConnection& link, std::vector<Rectangle>& out)
{
    const auto& source = link.getSource();
    const auto& target = link.getTarget();
    if (!source || !target)
        return;
    const Point2D from = centreOf(*source);
    const Point2D to = centreOf(*target);
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    // Must come before the cast below: converting a non-finite double to int is undefined.
    if (!std::isfinite(length))
        return;
    constexpr double kHalf = PlacementFinder::kLineWidth * 0.5;
    // A length of 100 gives ceil(12.5) = 13 steps, so 14 squares about 7.7 apart. search grows
    // each 4-wide square to 28, so neighbours overlap and the line has no holes. Coinciding
    // centres give length 0; the minimum of one step avoids dividing by zero below.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / PlacementFinder::kStep)));
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const Point2D at(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        out.emplace_back(at.x - kHalf, at.y - kHalf, PlacementFinder::kLineWidth, PlacementFinder::kLineWidth);
    }
}

}  // namespace

namespace {

// With free false, place is still a corner to fall back on: the area's inset corner when the box
// does not fit, otherwise the candidate covering the least. findPlace returns it, findFreePlace
// drops it.
struct Search {
    Point2D place;
    bool free = false;
};

Search search(const Rectangle& area, double width, double height, const std::vector<Rectangle>& occupied,
              const Point2D& preferred)
{
    constexpr double kGap = PlacementFinder::kGap;
    constexpr double kStep = PlacementFinder::kStep;
    const double left = area.getX() + kGap;
    const double top = area.getY() + kGap;
    const double right = area.getFarCorner().x - kGap - width;  // the last x a box may start at
    const double bottom = area.getFarCorner().y - kGap - height;
    // Negated so that a NaN limit ends here as well. An area 100 wide starting at 0 and a box 80
    // wide give left 12 and right 8: no start position exists.
    if (!(right >= left) || !(bottom >= top))
        return {Point2D(left, top), false};
    // std::clamp needs its lower limit not above its upper one, which the check above ensures.
    // Each coordinate falls back on its own, so a wish with only one finite coordinate still
    // counts for that axis.
    const Point2D wanted(std::clamp(std::isfinite(preferred.x) ? double(preferred.x) : left, left, right),
                         std::clamp(std::isfinite(preferred.y) ? double(preferred.y) : top, top, bottom));

    // Growing the obstacles turns the distance rule into a plain overlap test: an obstacle
    // starting at x 100 blocks from 88, and a box ending exactly at 88 only touches it and is
    // free.
    std::vector<Rectangle> blocks;
    blocks.reserve(occupied.size());
    for (const auto& r : occupied)
        if (usable(r))
            blocks.push_back(grown(r, kGap));

    const auto distance = [&](double x, double y) { return std::hypot(x - wanted.x, y - wanted.y); };
    bool found = false;
    Point2D best(left, top);
    double bestDistance = std::numeric_limits<double>::infinity();
    Point2D leastCovering(left, top);
    double leastCovered = std::numeric_limits<double>::infinity();
    // Scans the row at y from left to right. It updates both results, the free place nearest to
    // wanted and the least covering candidate, because until the last row it is open which one
    // will be needed.
    const auto consider = [&](double x, double y) {
        if (found && std::abs(y - wanted.y) >= bestDistance)
            return;  // no place of this row comes nearer than the one found
        for (double cx = left; cx <= right;) {
            const Rectangle candidate(cx, y, width, height);
            double covered = 0;
            double skipTo = cx;
            for (const auto& block : blocks) {
                const double shared = overlap(candidate, block);
                if (shared <= 0)
                    continue;
                // Summed per block, so an area where several blocks lie over each other weighs
                // more than once.
                covered += shared;
                skipTo = std::max(skipTo, double(block.getFarCorner().x));
            }
            if (covered <= 0) {
                // Free from here to the next block of this row: its place nearest the wanted x.
                double runEnd = right;
                for (const auto& block : blocks)
                    if (block.getY() < y + height && block.getFarCorner().y > y && block.getX() > cx)
                        runEnd = std::min(runEnd, block.getX() - width);
                // Rounding in the subtraction above could put the end just before cx, and
                // std::clamp below must not get a reversed range.
                runEnd = std::max(cx, runEnd);
                const double nx = std::clamp(x, cx, runEnd);
                if (distance(nx, y) < bestDistance) {
                    bestDistance = distance(nx, y);
                    best = Point2D(nx, y);
                    found = true;
                }
                // Skips no free place: the block that ended the run is at least 24 wide after
                // growing, so a box starting 8 further on still collides with it. If the run ended
                // at right, this ends the loop.
                cx = runEnd + kStep;
                continue;
            }
            if (covered < leastCovered) {
                leastCovered = covered;
                leastCovering = Point2D(cx, y);
            }
            // Every x before the far edge of a block in the way collides with it again; past the
            // last x, the last x itself is still a candidate (it may cover the least).
            double next = left + std::ceil((skipTo - left) / kStep) * kStep;
            // With left 12 and skipTo 50, ceil(38 / 8) = 5 steps make next 52, back on the grid
            // even when cx had left it after a free run. The check guarantees progress should
            // rounding leave next at or before cx.
            if (next <= cx)
                next = cx + kStep;
            cx = next > right && cx < right ? right : next;
        }
    };
    consider(wanted.x, wanted.y);  // a group already in a free place stays there
    // If wanted itself was free, bestDistance is 0 and each of these rows returns at once.
    for (double y = top; y <= bottom; y += kStep)
        consider(wanted.x, y);
    // The grid can stop short of the last row: top 12 and bottom 30 give rows 12, 20 and 28, so 30
    // is tried separately.
    if (bottom - top > 0 && std::fmod(bottom - top, kStep) != 0)
        consider(wanted.x, bottom);
    return found ? Search{best, true} : Search{leastCovering, false};
}

}  // namespace

std::optional<Point2D> PlacementFinder::findFreePlace(const Rectangle& area, double width, double height,
                                                      const std::vector<Rectangle>& occupied, const Point2D& preferred)
{
    const Search found = search(area, width, height, occupied, preferred);
    return found.free ? std::optional<Point2D>(found.place) : std::nullopt;
}

Point2D PlacementFinder::findPlace(const Rectangle& area, double width, double height,
                                   const std::vector<Rectangle>& occupied, const Point2D& preferred)
{
    return search(area, width, height, occupied, preferred).place;
}

// Without a viewport the empty area fits no box, so placeInView moves a measurable group to (12,
// 12), the origin plus kGap.
Rectangle PlacementFinder::visibleArea(const KelCircuidView& view)
{
    const auto viewport = view.getViewport();
    if (!viewport)
        return Rectangle(0, 0, 0, 0);
    const Point2D position = viewport->getViewPosition();
    return Rectangle(position.x, position.y, viewport->getWidth(), viewport->getHeight());
}

// Hidden members and flags count here, unlike in obstacles. A group with nothing usable gives a 0
// x 0 rectangle, which placeIn and moveGroup return without moving anything.
Rectangle PlacementFinder::groupBounds(const KelCircuidView& view, const Components& group)
{
    Rectangle bounds(0, 0, 0, 0);
    bool any = false;
    const auto add = [&](const Rectangle& r) {
        if (!usable(r))
            return;
        // The first box replaces the zero rectangle; uniting with it would stretch the bounds to
        // the origin.
        bounds = any ? vardun::tavik::detail::unite(bounds, r) : r;
        any = true;
    };
    for (const auto& member : group)
        if (member)
            add(member->getBounds());
    const auto members = groupSet(group);
    if (const auto panel = view.getContentPanel())
        for (const auto& entry : panel->getComponents())
            if (const auto child = entry.get(); child && isFlagOf(*child, members))
                add(child->getBounds());
    return bounds;
}

std::vector<Rectangle> PlacementFinder::obstacles(const KelCircuidView& view, const Components& group)
{
    std::vector<Rectangle> result;
    const auto panel = view.getContentPanel();
    if (!panel)
        return result;
    const auto members = groupSet(group);
    for (const auto& entry : panel->getComponents()) {
        const auto child = entry.get();
        if (!child || !child->isVisible() || members.count(child.get()) > 0 || isFlagOf(*child, members))
            continue;
        // Tested before the KelComponent check so that a link never adds its whole bounds. A link
        // with a missing end may reach addLineOf, which ignores it.
        if (const auto link = std::dynamic_pointer_cast<KelConnection>(child)) {
            // A link to or from the group moves with it; any other is in the way.
            if (members.count(link->getSource().get()) == 0 && members.count(link->getTarget().get()) == 0)
                addLineOf(*link, result);
            continue;
        }
        if (!std::dynamic_pointer_cast<KelComponent>(child) || std::dynamic_pointer_cast<KelSelection>(child))
            continue;
        result.push_back(child->getBounds());
    }
    return result;
}

Rectangle PlacementFinder::placeInView(KelCircuidView& view, const Components& group, const Point2D& preferred)
{
    return placeIn(view, group, visibleArea(view), preferred);
}

Rectangle PlacementFinder::placeIn(KelCircuidView& view, const Components& group, const Rectangle& area,
                                   const Point2D& preferred)
{
    const Rectangle bounds = groupBounds(view, group);
    if (!usable(bounds))
        return bounds;
    // Without a wish, the middle of the area: where the user looks, not its corner.
    const Point2D wanted = preferred.isSet() ? preferred
                                             : Point2D(area.getX() + (area.getWidth() - bounds.getWidth()) * 0.5,
                                                       area.getY() + (area.getHeight() - bounds.getHeight()) * 0.5);
    return moveGroup(view, group,
                     findPlace(area, bounds.getWidth(), bounds.getHeight(), obstacles(view, group), wanted));
}

Rectangle PlacementFinder::moveGroup(KelCircuidView& view, const Components& group, const Point2D& topLeft)
{
    const Rectangle bounds = groupBounds(view, group);
    if (!usable(bounds))
        return bounds;
    // Bounds starting at (100, 50) and a topLeft of (130, 50) give (30, 0), added to each member
    // alike, which keeps their relative places.
    const Point2D offset(topLeft.x - bounds.getX(), topLeft.y - bounds.getY());
    if (offset.x == 0 && offset.y == 0)
        return bounds;
    const auto members = groupSet(group);
    // Locations are noted before any member moves, as the comparison below has to tell which flags
    // were already taken along. That also keeps a flag that is itself in the group from moving
    // twice.
    std::vector<std::pair<vardun::tavik::components::AComponent::Ptr, Point2D>> flags;
    if (const auto panel = view.getContentPanel())
        for (const auto& entry : panel->getComponents())
            if (const auto child = entry.get(); child && isFlagOf(*child, members))
                flags.emplace_back(child, child->getLocation());
    for (const auto& component : group)
        if (component)
            component->setLocation(component->getLocation() + offset);
    // A flag's delegate follows its target; a flag without one (or one that did not move) is taken
    // along here.
    for (const auto& [flag, before] : flags)
        if (flag->getLocation() == before)
            flag->setLocation(before + offset);
    // Computed from the old size, not measured again after the move.
    return Rectangle(topLeft.x, topLeft.y, bounds.getWidth(), bounds.getHeight());
}

}  // namespace kel::gui
