#include "vardun/tavik/svg/graphicElements/ProcessDrawable.h"

#include "vardun/math/Transform2D.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vardun::tavik::svg::graphicElements {

namespace {

// A zero (or not finite) extent cannot be divided by: the paint keeps its own scale on that axis.
double extentDivisor(double extent) { return extent != 0.0 && std::isfinite(extent) ? extent : 1.0; }

}  // namespace

Rectangle nothingRectangle()
{
    const double hi = std::numeric_limits<double>::max();
    const double lo = std::numeric_limits<double>::lowest();
    Rectangle r(hi, hi, 0.0, 0.0);
    r.setX1(Point2D(lo, lo));
    return r;
}

IProcessListObject::Ptr ProcessDrawable::create(const IDrawable::Ptr& element, bool restoreAfter,
                                                const Style::Ptr& style, const TransformationPtr& transformation,
                                                PatternFitting::Ptr fitting)
{
    return std::make_shared<ProcessDrawable>(element, restoreAfter, style, transformation, std::move(fitting));
}

ProcessDrawable::ProcessDrawable(const IDrawable::Ptr& element, bool restoreAfterDrawing, const Style::Ptr& s,
                                 const TransformationPtr& t, PatternFitting::Ptr fitting)
    : drawable(element),
      restoreAfter(restoreAfterDrawing),
      style(s),
      transformation(t),
      m_shape(dynamic_cast<Shape*>(element.get())),
      m_fitting(fitting ? std::move(fitting) : std::make_shared<PatternFitting>())
{
}

void ProcessDrawable::enter(const IDrawContext::Ptr& context)
{
    context->save();
    if (transformation)
        context->transform(*transformation);
    if (style && (!transformation || math::isInvertibleAffine(*transformation)))
        style->intoContext(context);
}

void ProcessDrawable::perform(const IDrawContext::Ptr& context)
{
    context->save();
    if (transformation) {
        // The context hides all drawing under a singular transformation until the matching restore,
        // so the descendants of a group are hidden too; the element itself is not even shaped.
        context->transform(*transformation);
        if (!math::isInvertibleAffine(*transformation)) {
            if (restoreAfter)
                context->restore();
            return;
        }
    }
    if (style)
        style->intoContext(context);
    if (m_shape != nullptr)
        drawShape(context);
    else
        drawable->draw(context);
    if (restoreAfter)
        context->restore();
}

void ProcessDrawable::skip(const IDrawContext::Ptr& context)
{
    if (!restoreAfter)
        context->save();
}

std::string ProcessDrawable::toString()
{
    return (restoreAfter ? "DrawAndRestoreContextState(" : "Draw(") + drawable->toString() + ")";
}

math::Matrix ProcessDrawable::fit(const IPattern::Ptr& pattern, const Rectangle& e, bool forStroke)
{
    math::Matrix m = m_fitting->baseMatrix(pattern);
    const Rectangle b = pattern->getBounds();
    if (b != Rectangle()) {
        if (!forStroke) {
            const double sx = (b.getWidth() > 0.0 ? double(b.getWidth()) : 1.0) / extentDivisor(e.getWidth());
            const double sy = (b.getHeight() > 0.0 ? double(b.getHeight()) : 1.0) / extentDivisor(e.getHeight());
            m = math::multiply3(m, math::scale2D(sx, sy));
        } else if (b.getWidth() != 0.0 && b.getHeight() != 0.0) {
            m = math::multiply3(
                m, math::scale2D(b.getWidth() / extentDivisor(e.getWidth()), b.getHeight() / extentDivisor(e.getHeight())));
        }
    }
    return math::multiply3(m, math::translate2D(-e.getX(), -e.getY()));
}

void ProcessDrawable::drawShape(const IDrawContext::Ptr& context)
{
    const bool filled = context->isFilled();
    const bool stroked = context->isStroked();
    const IPattern::Ptr f = style ? style->getFillPattern() : IPattern::Ptr();
    const IPattern::Ptr s = style ? style->getStrokePattern() : IPattern::Ptr();
    if (!filled && !stroked)
        return;
    m_shape->shape(context);
    if (filled) {
        if (f) {
            if (f != fittedFillPattern) {
                m_fillMatrix = fit(f, context->pathExtents(), false);
                fittedFillPattern = f;
            }
            // Written at every drawing: another element may have fitted the same paint since.
            f->setMatrix(m_fillMatrix);
            context->setFillPattern(fittedFillPattern);
        }
        if (!stroked) {
            context->fill();
            return;
        }
        context->fillPreserve();
    }
    if (s) {
        if (s != fittedStrokePattern) {
            m_strokeMatrix = fit(s, context->pathExtents(), true);
            fittedStrokePattern = s;
        }
        s->setMatrix(m_strokeMatrix);
        context->setStrokePattern(fittedStrokePattern);
    }
    context->stroke();
}

Rectangle ProcessDrawable::getBoundingBox(const IDrawContext::Ptr& c)
{
    const Rectangle r = c->clipExtents();
    c->save();
    if (transformation) {
        c->transform(*transformation);
        if (!math::isInvertibleAffine(*transformation)) {
            if (restoreAfter)
                c->restore();
            return nothingRectangle();
        }
    }
    if (style)
        style->intoContext(c);

    const IDrawContext::Ptr n = getTavikFactory()->createContext();
    n->clip(r);
    if (style)
        style->intoContext(n);
    bool inkless = false;
    if (m_shape != nullptr) {
        m_shape->shape(n);
    } else {
        const Rectangle e = drawable->getBoundingBox(n);
        n->setStrokeColor(ColorRGBA(0.0, 0.0, 0.0, 1.0));
        n->setStrokeWidth(1.0);
        // An element without ink of its own answers the not-set box; a box around the origin would
        // pull the boxes of its groups there.
        inkless = !e.isSet();
        if (!inkless)
            n->rect(e);
    }
    Rectangle b = n->pathExtents();

    const double w = c->getStrokeWidth();
    b = Rectangle(b.getX() - w / 2.0, b.getY() - w / 2.0, b.getWidth() + w, b.getHeight() + w);
    Point2D corners[4] = {b.getOrigin(), b.getFarCorner(), Point2D(b.getX(), b.getFarCorner().y),
                          Point2D(b.getFarCorner().x, b.getY())};
    Point2D low = Point2D(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    Point2D high = Point2D(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest());
    for (Point2D& p : corners) {
        c->userToDevice(p);
        low = minimize(low, p);
        high = maximize(high, p);
    }
    if (restoreAfter)
        c->restore();
    if (inkless)
        return nothingRectangle();
    Rectangle box(low, 0.0, 0.0);
    box.setX1(high);
    return box;
}

}  // namespace vardun::tavik::svg::graphicElements
