#pragma once
// Where a new group of circuit components goes: inside the part of the circuit view the user sees,
// nearest its middle, clear of the nodes, knobs, IO components, name tags and link lines already
// there. The controller moves every
// group it adds (a node with its ports, knobs and flags; a knob; the nodes of a circuit shown without
// its stored view) to the place found here, so nothing new lands out of sight or on top of another.
//
// The search is a scan of candidate places, rows from the top, left to right, that jumps past each
// rectangle in its way; a view with no free place gives the candidate that covers the least of the
// others. A link is an obstacle along its line (not its bounds, which span a whole box), except one
// that ends at the group; the selection is none, it follows what it holds. Window thread only.

#include <memory>
#include <optional>
#include <vector>

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/geometry/Point2D.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace kel::gui {

namespace components {
class KelCircuidView;
}

class PlacementFinder {
public:
    using Components = std::vector<vardun::tavik::components::AComponent::Ptr>;

    /// Room kept between a placed group and its neighbours and the edge of the area.
    static constexpr double kGap = 12.0;
    /// Candidate places lie on this grid (content-panel coordinates, relative to the area).
    static constexpr double kStep = 8.0;
    /// A link's line is kept clear of as a band this wide (before the gap).
    static constexpr double kLineWidth = 4.0;

    /// Searches `area` for the top left corner of a `width` x `height` box that keeps kGap from
    /// every rectangle of `occupied` and from the area's edge, the free one nearest to `preferred`
    /// (the area's top left corner when not set). A box larger than the area goes to the area's
    /// top left corner (plus the gap); with no free place, the candidate that overlaps the occupied
    /// rectangles least. Empty or unset occupied rectangles are ignored.
    static vardun::tavik::Point2D findPlace(const vardun::tavik::Rectangle& area, double width, double height,
                                            const std::vector<vardun::tavik::Rectangle>& occupied,
                                            const vardun::tavik::Point2D& preferred = vardun::tavik::nullPoint2D);

    /// As findPlace, but empty when no free place exists in the area.
    static std::optional<vardun::tavik::Point2D> findFreePlace(const vardun::tavik::Rectangle& area, double width,
                                                              double height,
                                                              const std::vector<vardun::tavik::Rectangle>& occupied,
                                                              const vardun::tavik::Point2D& preferred = vardun::tavik::nullPoint2D);

    /// The part of the content panel the viewport shows (content-panel coordinates).
    static vardun::tavik::Rectangle visibleArea(const components::KelCircuidView& view);

    /// The bounds of `group` and of the name tags (flags) of its members: what must be seen whole.
    static vardun::tavik::Rectangle groupBounds(const components::KelCircuidView& view, const Components& group);

    /// Moves `group` (with the flags of its members) as one to the free place of the visible area
    /// nearest to `preferred` (a top left corner for the group's bounds; when not set, the place
    /// that centres the group in the area); the members keep their
    /// places relative to each other. Nothing for an empty group. Returns the group's new bounds
    /// (flags included).
    static vardun::tavik::Rectangle placeInView(components::KelCircuidView& view, const Components& group,
                                                const vardun::tavik::Point2D& preferred = vardun::tavik::nullPoint2D);

    /// As placeInView, searching `area` instead of the visible area.
    static vardun::tavik::Rectangle placeIn(components::KelCircuidView& view, const Components& group,
                                            const vardun::tavik::Rectangle& area,
                                            const vardun::tavik::Point2D& preferred = vardun::tavik::nullPoint2D);

    /// Moves `group` with the flags of its members so that its bounds start at `topLeft`; returns
    /// the new bounds.
    static vardun::tavik::Rectangle moveGroup(components::KelCircuidView& view, const Components& group,
                                              const vardun::tavik::Point2D& topLeft);

    /// The bounds of every visible node, knob, IO component, packet and flag in the content panel
    /// that is not one of `group` or a flag of one of them, and the squares along the line of every
    /// visible link that does not end at one of them.
    static std::vector<vardun::tavik::Rectangle> obstacles(const components::KelCircuidView& view,
                                                           const Components& group);
};

}  // namespace kel::gui
