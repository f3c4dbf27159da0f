#pragma once
// The stop element: a colour and an offset that its gradient copies when the stop joins it. Stops
// have no graphic element, so presentation attributes and style texts do not reach them.

#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/svg/SvgObject.h"

namespace vardun::tavik::svg {

class SvgColorStop : public SvgObject {
public:
    struct Offset_tag {};
    struct Color_tag {};
    struct Opacity_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgColorStop> create(SvgRoot* root)
    {
        return createJoined(std::shared_ptr<SvgColorStop>(new SvgColorStop()), root);
    }
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return nullptr; }
    /// The alpha as read (not divided, not clamped).
    virtual void set(const double& value, Opacity_tag) { m_color[3] = value; }
    /// Red, green and blue of the colour as read; the alpha stays.
    virtual void set(const ColorRGBA& value, Color_tag);
    /// The number divided by 100 ("50%" reads as 50 and gives 0.5).
    virtual void set(const double& value, Offset_tag) { m_offset = value / 100.0; }

    const ColorRGBA& getColor() const { return m_color; }
    double getOffset() const { return m_offset; }

private:
    SvgColorStop() = default;

    ColorRGBA m_color{0, 0, 0, 1};
    double m_offset = 0.0;
};

}  // namespace vardun::tavik::svg
