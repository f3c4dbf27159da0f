#include "vardun/tavik/components/borders/SolidBorder.h"

#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components {

svg::Style SolidBorder::defaultBorderStyle(Coordinate fontSize)
{
    svg::Style style;
    style.setStrokeColor(ColorRGBA(0, 0, 0, 1));
    style.setFillColor(ColorRGBA::NONE_COLOR);
    style.setStrokeWidth(2);
    style.setFont(Font("arial", fontSize, Font::Slant::NORMAL, Font::Weight::NORMAL));
    return style;
}

SolidBorder::SolidBorder() : m_style(defaultBorderStyle(11)) {}

Rectangle SolidBorder::getBorderInsets(const AComponent&) const
{
    return Insets{kInset, kInset, kInset, kInset}.toRectangle();
}

void SolidBorder::paintBorder(const AComponent&, const std::shared_ptr<IDrawContext>& context, const Rectangle& rectangle)
{
    m_style.intoContext(context);
    const Coordinate lineWidth = context->getStrokeWidth();
    const Rectangle inside(rectangle.getX() + lineWidth / 2, rectangle.getY() + lineWidth / 2,
                           rectangle.getWidth() - lineWidth, rectangle.getHeight() - lineWidth);
    context->rect(inside, m_cornerRadius);
    context->stroke();
}

}  // namespace vardun::tavik::components
