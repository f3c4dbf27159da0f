#pragma once
// A solid colour paint on a cairo rgba pattern. Its alpha is always its last opacity: setOpacity
// rebuilds the cairo pattern from the colour with the new alpha.

#include "vardun/tavik/cairo/CairoPatternBase.h"
#include "vardun/tavik/drawing/ISolidPattern.h"

namespace vardun::tavik {

class CairoSolidPattern : public CairoPatternBase, public ISolidPattern {
public:
    using Ptr = std::shared_ptr<CairoSolidPattern>;

    explicit CairoSolidPattern(const ColorRGBA& color);

    void setOpacity(double opacity) override;
    ColorRGBA getColor() override { return getSolidColor(); }
    Rectangle getBounds() override { return Rectangle(); }
    ColorRGBA getSolidColor() override;
};

}  // namespace vardun::tavik
