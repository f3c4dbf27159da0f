#pragma once
// A border that strokes a (rounded) rectangle in a style, the stroke kept inside the component's
// area. Insets are 15 on every side, whatever the style.

#include <memory>

#include "vardun/tavik/components/borders/IBorder.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::components {

class SolidBorder : public IBorder {
public:
    using Ptr = std::shared_ptr<SolidBorder>;
    static constexpr Coordinate kInset = 15;

    /// Stroke black, no fill, stroke width 2, font arial 11; square corners.
    SolidBorder();
    static Ptr create() { return std::make_shared<SolidBorder>(); }

    Rectangle getBorderInsets(const AComponent& component) const override;
    bool isBorderOpaque() const override { return true; }
    /// Applies the style, then strokes `rectangle` moved inwards by half the line width.
    void paintBorder(const AComponent& component, const std::shared_ptr<IDrawContext>& context,
                     const Rectangle& rectangle) override;

    void setStyle(const svg::Style& style) { m_style = style; }
    const svg::Style& getStyle() const { return m_style; }
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    double getCornerRadius() const { return m_cornerRadius; }

    /// The style both borders start from: stroke black, fill none, width 2, arial of `fontSize`.
    static svg::Style defaultBorderStyle(Coordinate fontSize);

private:
    svg::Style m_style;
    double m_cornerRadius = 0;
};

}  // namespace vardun::tavik::components
