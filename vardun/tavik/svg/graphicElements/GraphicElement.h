#pragma once
// The common part of every scene-graph element: the user-data text, the element's weak self
// pointer, cloning, and the bounding box measured by drawing the element on a recording surface.
// Elements are made only by their static create functions, which set the self pointer.

#include "vardun/tavik/drawing/IDrawable.h"

#include <memory>
#include <string>

namespace vardun::tavik::svg::graphicElements {

class GraphicElement : public virtual IDrawable {
public:
    using Ptr = std::shared_ptr<GraphicElement>;

    /// Draws the element on a new unbounded recording context that has the given context's stroke
    /// width, stroke and fill colours (solid, so both the fill and the stroke count) and
    /// transformation, and answers the ink extents in device units.
    Rectangle getBoundingBox(const IDrawContext::Ptr& context) override;

    /// Appends to `key` every value the element's outline is built from on `context` (see
    /// OutlineKey.h), so that an outline measured once stands for the element while its key stays the
    /// same. False when the kind keeps no key or its outline follows more than the key holds (a
    /// percentage follows the clip): such an element's outline is never taken as known.
    virtual bool appendOutlineKey(const IDrawContext::Ptr& context, std::string& key) const
    {
        (void)context, (void)key;
        return false;
    }
    /// Whether the outline may turn sharper than a right angle at a point, where a mitered line
    /// reaches out up to the miter limit in half widths; a smooth or right-angled outline's line
    /// stays within the half width times the square root of 2.
    virtual bool outlineHasSharpCorners() const { return true; }

    void setUserData(const std::string& data) { m_userData = data; }
    const std::string& getUserData() const { return m_userData; }

    /// Stores the weak self pointer; every factory calls it right after allocation.
    void setSelf(const Ptr& self) { m_self = self; }
    template <typename T = GraphicElement>
    std::shared_ptr<T> getSelf() const
    {
        return std::dynamic_pointer_cast<T>(m_self.lock());
    }

    /// Copies the common part (the user data); the self pointer stays this element's own.
    GraphicElement& operator=(const GraphicElement& other)
    {
        m_userData = other.m_userData;
        return *this;
    }

    /// A new, separate element of the same kind and values.
    virtual Ptr clone() = 0;
    virtual ~GraphicElement() = default;

protected:
    GraphicElement() = default;
    GraphicElement(const GraphicElement&) = delete;

private:
    std::string m_userData;
    std::weak_ptr<GraphicElement> m_self;
};

}  // namespace vardun::tavik::svg::graphicElements
