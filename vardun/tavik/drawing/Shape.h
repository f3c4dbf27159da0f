#pragma once
// A drawable figure: it builds its outline on the context (shape) and draw paints that outline with
// the context's fill and stroke paints.

#include "vardun/tavik/drawing/IDrawable.h"

namespace vardun::tavik {

class Shape : public virtual IDrawable {
public:
    /// Adds the figure's outline to the context's current path without painting.
    virtual void shape(const IDrawContext::Ptr& context) = 0;

    /// Nothing (not even the outline) when the context neither fills nor strokes; otherwise the
    /// outline, then fill, stroke, or fillPreserve followed by stroke.
    void draw(const IDrawContext::Ptr& context) override;

protected:
    ~Shape() = default;
};

}  // namespace vardun::tavik
