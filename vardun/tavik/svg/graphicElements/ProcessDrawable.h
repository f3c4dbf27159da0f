#pragma once
// The drawing step of one element: save, the element's transformation and style, the element (a
// shape is filled and stroked with its gradient paints fitted to its outline), and for a leaf the
// restore. The step holds the scene graph's own style and transformation objects, so a changed
// value shows at the next drawing without a rebuild.

#include "vardun/tavik/drawing/Shape.h"
#include "vardun/tavik/svg/graphicElements/IProcessListObject.h"
#include "vardun/tavik/svg/graphicElements/ISceneGraph.h"
#include "vardun/tavik/svg/graphicElements/PatternFitting.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::svg::graphicElements {

/// The box that leaves any box unchanged when joined with it: origin at the largest double, far
/// corner at the lowest.
Rectangle nothingRectangle();

struct ProcessDrawable : IProcessListObject {
    /// restoreAfter: the element has no children, so the step restores right after drawing. The
    /// fitting record is shared by the steps of one scene graph; without one each step keeps its own.
    static Ptr create(const IDrawable::Ptr& element, bool restoreAfter, const Style::Ptr& style,
                      const TransformationPtr& transformation, PatternFitting::Ptr fitting = {});

    ProcessDrawable(const IDrawable::Ptr& element, bool restoreAfter, const Style::Ptr& style,
                    const TransformationPtr& transformation, PatternFitting::Ptr fitting);

    void perform(const IDrawContext::Ptr& context) override;
    /// What perform does before the element is drawn: save, the transformation, the style. The
    /// caller restores.
    void enter(const IDrawContext::Ptr& context);
    /// Saves for a group (its RestoreContextState restores), nothing for a leaf.
    void skip(const IDrawContext::Ptr& context) override;
    /// "Draw(<element>)" or, for a leaf, "DrawAndRestoreContextState(<element>)".
    std::string toString() override;
    IDrawable::Ptr getDrawable() override { return drawable; }
    /// The element's box in the device units of the context, which carries the ancestors' state;
    /// the half stroke width is included. An element without ink of its own (an empty container)
    /// answers the nothing rectangle.
    virtual Rectangle getBoundingBox(const IDrawContext::Ptr& context);

    IDrawable::Ptr drawable;
    bool restoreAfter = false;
    Style::Ptr style;
    IPattern::Ptr fittedFillPattern;
    IPattern::Ptr fittedStrokePattern;
    TransformationPtr transformation;

private:
    void drawShape(const IDrawContext::Ptr& context);
    /// The paint's base matrix mapped so that its own bounding box spans the path's extents.
    math::Matrix fit(const IPattern::Ptr& pattern, const Rectangle& extents, bool forStroke);

    Shape* m_shape = nullptr;
    PatternFitting::Ptr m_fitting;
    math::Matrix m_fillMatrix;
    math::Matrix m_strokeMatrix;
};

}  // namespace vardun::tavik::svg::graphicElements
