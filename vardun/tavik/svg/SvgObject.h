#pragma once
// The base of every object of an SVG document: a thin front for the document's scene graph. An
// object owns at most one graphic element that stands for it in the scene graph; every attribute
// that reaches it ends up in that element (geometry) or in the scene graph's record of it (style,
// transformation, id, classes, tag, parent and order). Drawing never goes through these objects.
//
// Ownership: objects are held by shared pointers and made only by their class's create(root); the
// document root's object list keeps them alive; the scene graph holds their graphic elements.
// Attribute values arrive through overloads of set(value, Tag), one per attribute, each Tag an
// empty struct declared in the class that files the attribute (registerAttributes).
// Window thread only, no locks.

#include "vardun/math/Matrix.h"
#include "vardun/tavik/drawing/Font.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/svg/graphicElements/GraphicElement.h"
#include "vardun/tavik/svg/graphicElements/SceneGraph.h"
#include "vardun/tavik/svg/style/Style.h"

#include <memory>
#include <string>

namespace vardun::tavik::svg {

class SvgRoot;
class SvgReader;

class SvgObject {
public:
    using Ptr = std::shared_ptr<SvgObject>;
    using SceneGraphPtr = graphicElements::SceneGraph::Ptr;

    struct StrokeWidth_tag {};
    struct Stroke_tag {};
    struct Fill_tag {};
    struct Id_tag {};
    struct Class_tag {};
    struct Transform_tag {};
    struct OpacityStyle_tag {};
    struct StrokeOpacityStyle_tag {};
    struct FillOpacityStyle_tag {};
    struct Style_tag {};
    struct DashOffsetStyle_tag {};
    struct DashArrayStyle_tag {};
    struct FontFamily_tag {};
    struct FontSize_tag {};
    struct FontWeight_tag {};
    struct FontStyle_tag {};
    struct StrokeLineCap_tag {};
    struct StrokeLineJoin_tag {};
    struct StrokeMiterLimit {};
    struct UserData_tag {};

    virtual ~SvgObject() = default;

    /// Called once per object after the whole document was read, in registration order.
    virtual void init() {}
    /// Stores a copy as the graphic element's style (nothing without an element or scene graph).
    virtual void setStyle(const Style& style);
    /// Stores the graph and files the graphic element in it (an object without one shares the
    /// graph's empty-element vertex).
    virtual void setRelatedSceneGraph(const SceneGraphPtr& sceneGraph);
    virtual void setXmlText(const std::string& /*text*/) {}
    /// The element that stands for the object in the scene graph; empty for objects without one.
    virtual graphicElements::GraphicElement::Ptr getGraphicElement() = 0;
    /// Links the child's element below this one (not for a definitions element, which stays out of
    /// the drawn tree).
    virtual void addChild(const Ptr& child);
    virtual void setTagName(const std::string& name);
    /// Splits at spaces (a run counts once; a space at either end gives an empty piece) and links
    /// the element to "." + each piece.
    virtual void setClass(const std::string& text);
    virtual void setId(const std::string& id);

    virtual void set(const double& value, StrokeMiterLimit);
    virtual void set(const IDrawContext::LineJoin& value, StrokeLineJoin_tag);
    virtual void set(const IDrawContext::LineCapStyle& value, StrokeLineCap_tag);
    virtual void set(const double& value, DashOffsetStyle_tag);
    virtual void set(const std::string& value, DashArrayStyle_tag);
    virtual void set(const Font::Slant& value, FontStyle_tag);
    virtual void set(const Font::Weight& value, FontWeight_tag);
    virtual void set(const double& value, FontSize_tag);
    virtual void set(const std::string& value, FontFamily_tag);
    virtual void set(const std::string& value, UserData_tag);
    virtual void set(const Style& value, Style_tag);
    virtual void set(const std::string& value, FillOpacityStyle_tag);
    virtual void set(const std::string& value, StrokeOpacityStyle_tag);
    virtual void set(const std::string& value, OpacityStyle_tag);
    virtual void set(const math::Matrix& value, Transform_tag);
    virtual void set(const std::string& value, Class_tag);
    virtual void set(const std::string& value, Id_tag);
    virtual void set(const std::string& value, Fill_tag);
    virtual void set(const std::string& value, Stroke_tag);
    virtual void set(const double& value, StrokeWidth_tag);

    /// Files the twenty presentation attributes with the reader.
    static void registerAttributes(SvgReader& reader);

    SceneGraphPtr getRelatedSceneGraph() const { return m_relatedSceneGraph; }
    void setSelf(const Ptr& self) { m_self = self; }
    Ptr getPtr() const { return m_self.lock(); }
    Ptr getRoot() const { return m_root.lock(); }
    /// Takes the other object's root pointer (itself) and joins its scene graph; nothing for null.
    void joinDocument(SvgObject* root);
    /// The id key the scene graph holds for the element ("#" + id), empty when none.
    std::string getIdName() const;
    /// Stores a copy as the element's transformation.
    void setTransform(const math::Matrix& matrix);

protected:
    SvgObject() = default;
    SvgObject(const SvgObject&) = delete;
    SvgObject& operator=(const SvgObject&) = delete;

    /// Applies the change to a copy of the element's stored style and stores it back; nothing
    /// without a graphic element.
    template <typename Change>
    void changeStyle(Change&& change);
    /// The fill (true) or stroke paint from an attribute text: a url reference, else a colour.
    void setPaint(const std::string& text, bool fill);

    /// Common body of every element class's create.
    template <class T>
    static std::shared_ptr<T> createJoined(std::shared_ptr<T> object, SvgRoot* root)
    {
        object->setSelf(object);
        object->joinDocument(asObject(root));
        return object;
    }

private:
    static SvgObject* asObject(SvgRoot* root);

    std::weak_ptr<SvgObject> m_root;
    SceneGraphPtr m_relatedSceneGraph;
    std::weak_ptr<SvgObject> m_self;
};

template <typename Change>
void SvgObject::changeStyle(Change&& change)
{
    const graphicElements::GraphicElement::Ptr element = getGraphicElement();
    if (!element || !m_relatedSceneGraph)
        return;
    Style style = m_relatedSceneGraph->getStyle(element);
    change(style);
    setStyle(style);
}

}  // namespace vardun::tavik::svg
