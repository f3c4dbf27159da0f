#pragma once
// A view that knows how it wants to be shown in a viewport.

#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {

class IScrollable {
public:
    virtual ~IScrollable() = default;
    /// The size of a viewport that shows the view well.
    virtual Dimension getPreferredScrollableViewportSize() const = 0;
    /// The distance one page step moves along `orientation` (0 horizontal, 1 vertical;
    /// direction 1 forward, -1 backward).
    virtual Coordinate getScrollableBlockIncrement(const Rectangle& visible, int orientation, int direction) const = 0;
    /// Whether the view takes the viewport's height.
    virtual bool getScrollableTracksViewportHeight() const = 0;
    /// Whether the view takes the viewport's width.
    virtual bool getScrollableTracksViewportWidth() const = 0;
    /// The distance one scroll step moves along `orientation`.
    virtual Coordinate getScrollableUnitIncrement(const Rectangle& visible, int orientation, int direction) const = 0;
};

}  // namespace vardun::tavik::components
