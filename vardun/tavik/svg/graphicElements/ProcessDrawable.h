#pragma once
// The drawing step of one element: save, the element's transformation and style, the element (a
// shape is filled and stroked with its gradient paints fitted to its outline), and for a leaf the
// restore. The step holds the scene graph's own style and transformation objects, so a changed
// value shows at the next drawing without a rebuild.
//
// A leaf shape whose ink lies wholly outside the context's clip is not drawn at all (its state is
// still saved and restored): the step keeps the outline's extents in the element's own user space,
// measured at the last drawing, for as long as the element's outline key (GraphicElement::
// appendOutlineKey) stays the same, and each drawing grows them by the current line's reach and
// takes them to the device through the current transformation. An element without a key is
// always drawn.
//
// A keyed shape is filled and stroked through what the context keeps of its coverage
// (IDrawContext::fillKept), in the scene graph's store, so that a shape drawn again where it was
// costs its compositing alone.

#include "vardun/tavik/drawing/Shape.h"
#include "vardun/tavik/svg/graphicElements/GraphicElement.h"
#include "vardun/tavik/svg/graphicElements/IProcessListObject.h"
#include "vardun/tavik/svg/graphicElements/ISceneGraph.h"
#include "vardun/tavik/svg/graphicElements/KeptCoverage.h"
#include "vardun/tavik/svg/graphicElements/PatternFitting.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::svg::graphicElements {

/// The box that leaves any box unchanged when joined with it: origin at the largest double, far
/// corner at the lowest.
Rectangle nothingRectangle();

struct ProcessDrawable : IProcessListObject {
    /// restoreAfter: the element has no children, so the step restores right after drawing. The
    /// fitting record and the coverage store are shared by the steps of one scene graph; without a
    /// fitting record each step keeps its own, without a store nothing is kept.
    static Ptr create(const IDrawable::Ptr& element, bool restoreAfter, const Style::Ptr& style,
                      const TransformationPtr& transformation, PatternFitting::Ptr fitting = {},
                      KeptCoverage::Ptr coverage = {});

    ProcessDrawable(const IDrawable::Ptr& element, bool restoreAfter, const Style::Ptr& style,
                    const TransformationPtr& transformation, PatternFitting::Ptr fitting,
                    KeptCoverage::Ptr coverage = {});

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

    /// Whether the ink of the leaf, its outline known from an earlier drawing, may meet the clip:
    /// the outline grown by the line's reach when stroked, both boxes on the device out to whole
    /// pixels and one more.
    bool inkMayShow(const IDrawContext::Ptr& context, bool stroked) const;

    Shape* m_shape = nullptr;
    GraphicElement* m_element = nullptr;
    // The outline's extents (user space of the element) and the key they were measured for; the
    // scratch key is rebuilt at every drawing, its capacity kept.
    Rectangle m_outline;
    std::string m_outlineKey;
    std::string m_scratchKey;
    bool m_outlineKnown = false;
    PatternFitting::Ptr m_fitting;
    KeptCoverage::Ptr m_coverage;
    math::Matrix m_fillMatrix;
    math::Matrix m_strokeMatrix;
};

}  // namespace vardun::tavik::svg::graphicElements
