#include "vardun/tavik/components/borders/TitledBorder.h"

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/borders/SolidBorder.h"

namespace vardun::tavik::components {

TitledBorder::TitledBorder() : m_titleStyle(SolidBorder::defaultBorderStyle(12)) {}

std::shared_ptr<IBorder> TitledBorder::getBorder() const
{
    if (!m_border)
        m_border = SolidBorder::create();
    return m_border;
}

Rectangle TitledBorder::getBorderInsets(const AComponent& component) const
{
    return getBorder()->getBorderInsets(component);
}

bool TitledBorder::isBorderOpaque() const
{
    return getBorder()->isBorderOpaque();
}

std::string TitledBorder::getTitle(const AComponent& component) const
{
    return component.getName();
}

Rectangle TitledBorder::getTitleBounds(const std::shared_ptr<IDrawContext>& context, const AComponent& component) const
{
    context->moveTo(getTitlePosition());
    return context->textExtents(getTitle(component));
}

void TitledBorder::paintBorder(const AComponent& component, const std::shared_ptr<IDrawContext>& context,
                               const Rectangle& rectangle)
{
    m_titleStyle.intoContext(context);
    const Rectangle title = getTitleBounds(context, component);
    context->newSubPath();
    const Rectangle inner(rectangle.getX() + kFrameInset, rectangle.getY() + kFrameInset,
                          rectangle.getWidth() - 2 * kFrameInset, rectangle.getHeight() - 2 * kFrameInset);
    if (inner.getWidth() < title.getWidth() || inner.getHeight() < title.getHeight()) {
        getBorder()->paintBorder(component, context, rectangle);
        return;
    }
    context->save();
    context->rect(rectangle);
    context->rect(title);
    context->setFillRule(IDrawContext::FillRule::EVEN_ODD);
    context->clip();
    getBorder()->paintBorder(component, context, inner);
    context->restore();
    context->moveTo(getTitlePosition());
    context->textPath(getTitle(component));
    context->setFillColor(ColorRGBA(0, 0, 0, 1));
    context->fill();
}

}  // namespace vardun::tavik::components
