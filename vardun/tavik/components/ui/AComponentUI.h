#pragma once
// Base of the UI delegates: a delegate sizes, hit-tests and draws the component it is installed on.
// The base has no opinion on sizes (it answers the NONE dimension) and draws nothing; update fills
// an opaque component's background before drawing it.

#include <memory>
#include <vector>

#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {
class AComponent;
}

namespace vardun::tavik::components::ui {

class AComponentUI {
public:
    using Ptr = std::shared_ptr<AComponentUI>;
    using ContextPtr = std::shared_ptr<IDrawContext>;

    virtual ~AComponentUI() = default;

    /// 0 <= x < width and 0 <= y < height.
    virtual bool contains(const AComponent& component, const Point2D& point) const;
    /// -1: no baseline.
    virtual int getBaseline(const AComponent& component, Coordinate width, Coordinate height) const;
    virtual Dimension getMaximumSize(const AComponent& component) const;
    virtual Dimension getMinimumSize(const AComponent& component) const;
    virtual Dimension getPreferredSize(const AComponent& component) const;
    /// Called when the delegate is set on `component`: a font, foreground or background the program
    /// has not set comes from the UI property "global.style".
    virtual void installUI(AComponent& component);
    virtual void draw(const ContextPtr& context, AComponent& component);
    virtual void uninstallUI(AComponent& component);
    /// Fills an opaque component's area with its background (a gradient stretched over it), then draws.
    virtual void update(const ContextPtr& context, AComponent& component);
    /// When all that draw puts down for `component` is one solid colour laid over what is there (at
    /// any coverage and opacity), answers true with that colour, opaque, in `colour`. Two drawings in
    /// one such colour make the same picture in either order, so a container that caches its
    /// children may draw them out of their order. False by default.
    virtual bool getSingleInk(const AComponent& component, ColorRGBA& colour) const
    {
        (void)component;
        (void)colour;
        return false;
    }
    /// Whether what draw puts down for `component` may reach into `area` (the parent's coordinates):
    /// false only where the delegate knows it draws nothing at all, antialiasing included. A container
    /// that caches its children keeps two of them in order, or draws one again, only where it may.
    /// True by default.
    virtual bool mayInk(const AComponent& component, const Rectangle& area) const
    {
        (void)component;
        (void)area;
        return true;
    }
    /// Appends rectangles (the parent's coordinates) that together hold all that draw puts down for
    /// `component`, where the delegate knows a tighter cover than the bounds; appends nothing when it
    /// does not (the default).
    virtual void getInkCover(const AComponent& component, std::vector<Rectangle>& cover) const
    {
        (void)component;
        (void)cover;
    }
};

}  // namespace vardun::tavik::components::ui
