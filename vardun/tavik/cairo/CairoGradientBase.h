#pragma once
// Common part of the linear and radial gradient paints: the colour stops. The stops are kept as
// they were added, so that an opacity change rebuilds the cairo gradient from them: opacities do
// not compound (0.5 then 0.8 paints at 0.8), and the matrix and the extend survive the rebuild.

#include "vardun/tavik/cairo/CairoPatternBase.h"
#include "vardun/tavik/drawing/IGradient.h"

namespace vardun::tavik {

class CairoGradientBase : public CairoPatternBase, public virtual IGradient {
public:
    explicit CairoGradientBase(cairo_pattern_t* pattern) : CairoPatternBase(pattern) {}

    /// Rebuilds the gradient when the value differs from the current opacity; an equal value does nothing.
    void setOpacity(double opacity) override;
    ColorRGBA getColor() override { return ColorRGBA::NULL_COLOR; }

    void getColorStops(ColorStops& out, int start, int end) override;
    void addColorStops(const ColorStops& stops) override;
    void addColorStop(const ColorRGBA& color, double offset) override;
    void addColorStop(const ColorStop& stop) override;
    int getNumberOfColorStops() override;
    ColorStop getColorStop(int index) override;

protected:
    /// A new cairo gradient of the same kind and geometry, without stops.
    virtual cairo_pattern_t* createEmptyGradient() = 0;

private:
    ColorStops m_stops;
};

}  // namespace vardun::tavik
