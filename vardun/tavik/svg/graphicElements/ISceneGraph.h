#pragma once
// What the SVG layer, the SVG components and their delegates may do with the scene graph of one
// document: draw and measure it, find elements by id, class, tag or selector, read and replace
// styles and transformations, compute the style and transformation in force, show and hide
// elements. Implemented by SceneGraph and by the lock-guarded wrapper of the SVG components.
//
// Keys: an element is its shared pointer (compared by address); an id key is "#" followed by the
// id; a class key is "." followed by one class name; a tag is the element's tag as written.
// Result lists are appended to, never cleared.

#include "vardun/math/Matrix.h"
#include "vardun/tavik/drawing/IDrawable.h"
#include "vardun/tavik/svg/style/Style.h"

#include <memory>
#include <string>
#include <vector>

namespace vardun::tavik::svg::graphicElements {

using ElementList = std::vector<IDrawable::Ptr>;
using TransformationPtr = std::shared_ptr<math::Matrix>;

class ISceneGraph {
public:
    using Ptr = std::shared_ptr<ISceneGraph>;

    virtual ~ISceneGraph() = default;

    /// Empties the process list and the bounding boxes.
    virtual void clearProcessList() = 0;
    virtual void clearBoundingBoxes() = 0;
    /// Builds the process list when it is out of date, then computeBoundingBoxes.
    virtual void updateBoundingBoxes(double width, double height) = 0;
    /// Measures every drawn element on a context clipped to (0, 0, width, height), only when the
    /// bounding boxes are empty.
    virtual void computeBoundingBoxes(double width, double height) = 0;
    /// The first element filed (the document's root); empty for an empty graph.
    virtual IDrawable::Ptr getRootElement() = 0;
    /// Performs the process list on the context (building it first when out of date).
    virtual void draw(const IDrawContext::Ptr& context) = 0;
    /// Store a copy of the value as the element's transformation or style (see setTransformationRef).
    virtual bool setTransformation(const IDrawable::Ptr& element, const math::Matrix& matrix) = 0;
    virtual bool setStyle(const IDrawable::Ptr& element, const Style& style) = 0;
    /// For an element that has one, the value is copied into its existing object (every holder sees
    /// it at once); otherwise the object itself becomes the element's and the process list is
    /// cleared. False for an empty pointer or an element that is not filed.
    virtual bool setTransformationRef(const IDrawable::Ptr& element, const TransformationPtr& matrix) = 0;
    virtual bool setStyleRef(const IDrawable::Ptr& element, const Style::Ptr& style) = 0;
    /// Empty when the element has none.
    virtual TransformationPtr getTransformationRef(const IDrawable::Ptr& element) = 0;
    /// A copy; the not-set matrix (nine entries +infinity) when the element has none.
    virtual math::Matrix getTransformation(const IDrawable::Ptr& element) = 0;
    /// A copy of the element's own style; a copy of the empty style when it has none.
    virtual Style getStyle(const IDrawable::Ptr& element) = 0;
    /// The element's style completed from its ancestors, nearest first.
    virtual Style getComputedStyle(const IDrawable::Ptr& element) = 0;
    /// identity x T(element) x T(parent) x ... x T(root).
    virtual math::Matrix getComputedTransformation(const IDrawable::Ptr& element) = 0;
    virtual Style::Ptr getStyleRef(const IDrawable::Ptr& element) = 0;
    /// Children in link order (deep false) or all descendants breadth first (deep true).
    virtual void getRelatives(const IDrawable::Ptr& element, ElementList& result, bool deep) = 0;
    /// The same, keeping those whose tag, class key or id key equals the word case-insensitively.
    virtual void getRelativesByTag(const IDrawable::Ptr& element, const std::string& tag, ElementList& result,
                                   bool deep) = 0;
    virtual void getRelativesByClass(const IDrawable::Ptr& element, const std::string& classKey,
                                     ElementList& result, bool deep) = 0;
    virtual void getRelativesById(const IDrawable::Ptr& element, const std::string& idKey, ElementList& result,
                                  bool deep) = 0;
    /// The element's class keys in registration order.
    virtual void getClassNames(const IDrawable::Ptr& element, std::vector<std::string>& result) = 0;
    /// Exact, case-sensitive lookups.
    virtual void getElementsByClass(const std::string& classKey, ElementList& result) = 0;
    virtual void getElementsByTag(const std::string& tag, ElementList& result) = 0;
    /// The elements one selector selects ("g > rect", "svg #knob", ".tavik", "*").
    virtual void getElementsBySelector(const std::string& selector, ElementList& result) = 0;
    virtual std::string getTagName(const IDrawable::Ptr& element) = 0;
    /// The id key ("#" followed by the id), empty when none was set.
    virtual std::string getIdName(const IDrawable::Ptr& element) = 0;
    virtual IDrawable::Ptr getElementById(const std::string& idKey) = 0;
    /// The last measured box; the not-set rectangle when there is none.
    virtual Rectangle getBoundingBox(const IDrawable::Ptr& element) = 0;
    /// Shows or hides the element and all its descendants.
    virtual void setVisible(const IDrawable::Ptr& element, bool shown) = 0;
    /// The element's own hidden bit only; true for an element that is not filed.
    virtual bool isVisible(const IDrawable::Ptr& element) = 0;
};

}  // namespace vardun::tavik::svg::graphicElements
