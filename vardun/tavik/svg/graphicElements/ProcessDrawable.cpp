/*
 * Draws, skips and measures one element under the state its ancestors left on the context. perform
 * saves, applies the transformation and then the style, and passes a shape to drawShape, which
 * lays out the path, fits the paints and fills and strokes; any other element draws itself. For a
 * leaf the save is closed at once, while a group leaves it open for the restore step later in the
 * list, and every path through this code has to keep that pairing. getBoundingBox sets up the same
 * state but takes the outline from a context of its own. The outline, its key and the fitted
 * matrices last from one drawing to the next.
 */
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
    // The far corner lies below the origin on both axes, so taking the smaller origin and the
    // larger far corner picks the other box: joined with (10, 20) to (30, 40) it gives (10, 20) to
    // (30, 40).
    r.setX1(Point2D(lo, lo));
    return r;
}

IProcessListObject::Ptr ProcessDrawable::create(const IDrawable::Ptr& element, bool restoreAfter,
                                                const Style::Ptr& style, const TransformationPtr& transformation,
                                                PatternFitting::Ptr fitting, KeptCoverage::Ptr coverage)
{
    return std::make_shared<ProcessDrawable>(element, restoreAfter, style, transformation, std::move(fitting),
                                             std::move(coverage));
}

// m_shape and m_element point into the object that drawable keeps alive; each is null when the
// element is not of that type.
ProcessDrawable::ProcessDrawable(const IDrawable::Ptr& element, bool restoreAfterDrawing, const Style::Ptr& s,
                                 const TransformationPtr& t, PatternFitting::Ptr fitting, KeptCoverage::Ptr coverage)
    : drawable(element),
      restoreAfter(restoreAfterDrawing),
      style(s),
      transformation(t),
      m_shape(dynamic_cast<Shape*>(element.get())),
      m_element(dynamic_cast<GraphicElement*>(element.get())),
      m_fitting(fitting ? std::move(fitting) : std::make_shared<PatternFitting>()),
      m_coverage(std::move(coverage))
{
}

void ProcessDrawable::enter(const IDrawContext::Ptr& context)
{
    context->save();
    if (transformation)
        context->transform(*transformation);
    // perform returns before the style under a singular transformation, so the style is held back
    // here too.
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
            // A group's save stays open even here, because its RestoreContextState still follows
            // in the list.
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
    // A hidden leaf has no restore step, so it must leave the context alone. A hidden group does
    // have one, which restores even when skipped and needs this save to match.
    if (!restoreAfter)
        context->save();
}

std::string ProcessDrawable::toString()
{
    return (restoreAfter ? "DrawAndRestoreContextState(" : "Draw(") + drawable->toString() + ")";
}

math::Matrix ProcessDrawable::fit(const IPattern::Ptr& pattern, const Rectangle& e, bool forStroke)
{
    // Starting from the base matrix, not the paint's present one, keeps a new fit from piling up
    // on an earlier one.
    math::Matrix m = m_fitting->baseMatrix(pattern);
    const Rectangle b = pattern->getBounds();
    if (b != Rectangle()) {
        if (!forStroke) {
            // Bounds 1 wide over an outline 50 wide give a factor of 0.02. Bounds without a
            // positive size count as 1 on that axis.
            const double sx = (b.getWidth() > 0.0 ? double(b.getWidth()) : 1.0) / extentDivisor(e.getWidth());
            const double sy = (b.getHeight() > 0.0 ? double(b.getHeight()) : 1.0) / extentDivisor(e.getHeight());
            m = math::multiply3(m, math::scale2D(sx, sy));
        } else if (b.getWidth() != 0.0 && b.getHeight() != 0.0) {
            // Unlike a fill, a stroke paint with a zero side in its bounds is moved to the outline
            // but not scaled.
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
    m_scratchKey.clear();
    // Only a leaf is keyed. The key is built in the scratch string so that the one belonging to
    // m_outline is still there to compare with.
    const bool keyed = restoreAfter && m_element != nullptr && m_element->appendOutlineKey(context, m_scratchKey);
    const bool known = keyed && m_outlineKnown && m_scratchKey == m_outlineKey;
    // A paint is fitted to the outline at the element's first drawing that uses it: such a drawing
    // is never left out.
    const bool fitted = (!filled || !f || f == fittedFillPattern) && (!stroked || !s || s == fittedStrokePattern);
    // m_outline means something only once known holds, so that test has to come before inkMayShow.
    if (known && fitted && !inkMayShow(context, stroked))
        return;
    m_shape->shape(context);
    if (keyed && !known) {
        // Measured before the fill or stroke below uses up the path. The swap leaves the old key's
        // buffer to the scratch string for the next drawing.
        m_outline = context->pathExtents();
        m_outlineKey.swap(m_scratchKey);
        m_outlineKnown = true;
    }
    // m_outlineKey is the present key at this point, through either the comparison or the swap, so
    // coverage kept for another outline is forgotten before it could be used.
    KeptCoverage::Entry* kept = keyed && m_coverage ? &m_coverage->forElement(drawable, m_outlineKey) : nullptr;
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
            if (kept != nullptr)
                context->fillKept(kept->fill);
            else
                context->fill();
            return;
        }
        // The stroke below needs the same path, so this fill must not consume it.
        if (kept != nullptr)
            context->fillPreserveKept(kept->fill);
        else
            context->fillPreserve();
    }
    // The stroke paint is set up only after the fill is done: one paint object may serve both, and
    // its single matrix has to hold the fill's fit until then.
    if (s) {
        if (s != fittedStrokePattern) {
            m_strokeMatrix = fit(s, context->pathExtents(), true);
            fittedStrokePattern = s;
        }
        s->setMatrix(m_strokeMatrix);
        context->setStrokePattern(fittedStrokePattern);
    }
    if (kept != nullptr)
        context->strokeKept(kept->stroke);
    else
        context->stroke();
}

// Answers true whenever it cannot be sure, since a wrong true costs only a needless drawing while
// a wrong false would lose ink.
bool ProcessDrawable::inkMayShow(const IDrawContext::Ptr& context, bool stroked) const
{
    double x0 = m_outline.getX(), y0 = m_outline.getY();
    double x1 = x0 + double(m_outline.getWidth()), y1 = y0 + double(m_outline.getHeight());
    if (stroked) {
        // Half the line on either side of the outline, a square cap or a right-angled miter half the
        // width's diagonal; a sharper miter up to the miter limit in half widths.
        double reach = std::sqrt(2.0);
        if (m_element->outlineHasSharpCorners() && context->getLineJoin() == IDrawContext::LineJoin::MITER)
            reach = std::max(reach, context->getMiterLimit());
        const double grow = std::abs(context->getStrokeWidth()) / 2.0 * reach;
        x0 -= grow, y0 -= grow, x1 += grow, y1 += grow;
    }
    const Rectangle clip = context->clipExtents();
    struct Box {
        double x0, y0, x1, y1;
    };
    // All four corners are needed because under a rotation any of them can be outermost: the unit
    // square turned by 45 degrees spans -0.71 to 0.71 in x, which two opposite corners alone would
    // not show.
    const auto onDevice = [&](double ax, double ay, double bx, double by) {
        Box box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        for (Point2D p : {Point2D(ax, ay), Point2D(bx, ay), Point2D(ax, by), Point2D(bx, by)}) {
            context->userToDevice(p);
            const double x = p.x, y = p.y;
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
        }
        return box;
    };
    const Box ink = onDevice(x0, y0, x1, y1);
    const double cx = clip.getX(), cy = clip.getY();
    const Box c = onDevice(cx, cy, cx + double(clip.getWidth()), cy + double(clip.getHeight()));
    // Comparisons with an infinite or undefined corner prove nothing, so the shape is drawn.
    for (const double v : {ink.x0, ink.y0, ink.x1, ink.y1, c.x0, c.y0, c.x1, c.y1})
        if (!std::isfinite(v))
            return true;
    // Whole pixels and one more on each side: a pixel that the clip covers only in part still takes
    // ink from its other part, and the path was measured in cairo's fixed point, maybe under
    // another transformation.
    return std::floor(ink.x0) - 1.0 < std::ceil(c.x1) && std::floor(c.x0) < std::ceil(ink.x1) + 1.0 &&
           std::floor(ink.y0) - 1.0 < std::ceil(c.y1) && std::floor(c.y0) < std::ceil(ink.y1) + 1.0;
}

Rectangle ProcessDrawable::getBoundingBox(const IDrawContext::Ptr& c)
{
    // Read before the element's own transformation is applied, thus in the units of its parent.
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

    // This context gets the style but not the transformation, so the path is measured in the
    // element's own units; c carries the result to the device further down.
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

    // The width is added whether or not the element is stroked: a box of 10 by 10 at (0, 0) with
    // width 2 becomes 12 by 12 at (-1, -1).
    const double w = c->getStrokeWidth();
    b = Rectangle(b.getX() - w / 2.0, b.getY() - w / 2.0, b.getWidth() + w, b.getHeight() + w);
    Point2D corners[4] = {b.getOrigin(), b.getFarCorner(), Point2D(b.getX(), b.getFarCorner().y),
                          Point2D(b.getFarCorner().x, b.getY())};
    Point2D low = Point2D(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    Point2D high = Point2D(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest());
    for (Point2D& p : corners) {
        // Needs the element's transformation on c, so it has to come before the restore.
        c->userToDevice(p);
        low = minimize(low, p);
        high = maximize(high, p);
    }
    if (restoreAfter)
        c->restore();
    // Tested only after the restore, so that a leaf without ink closes its save as well.
    if (inkless)
        return nothingRectangle();
    Rectangle box(low, 0.0, 0.0);
    box.setX1(high);
    return box;
}

}  // namespace vardun::tavik::svg::graphicElements
