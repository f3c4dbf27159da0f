#pragma once
// A paint that shows a cairo surface; it keeps the surface alive. Its opacity is only recorded
// (a drawing context counts it as not filled at 0) and does not change what it paints.

#include "vardun/tavik/cairo/CairoPatternBase.h"
#include "vardun/tavik/cairo/CairoSurface.h"
#include "vardun/tavik/drawing/ISurfacePattern.h"

namespace vardun::tavik {

class CairoSurfacePattern : public CairoPatternBase, public ISurfacePattern {
public:
    using Ptr = std::shared_ptr<CairoSurfacePattern>;

    explicit CairoSurfacePattern(const CairoSurface::Ptr& surface);

    void setOpacity(double opacity) override { m_opacity = opacity; }
    ColorRGBA getColor() override { return ColorRGBA::NULL_COLOR; }
    Rectangle getBounds() override { return Rectangle(); }
    ISurface::Ptr getSurface() override { return m_surface; }

private:
    CairoSurface::Ptr m_surface;
};

}  // namespace vardun::tavik
