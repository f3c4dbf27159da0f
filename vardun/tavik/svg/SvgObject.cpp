/*
 * Carries what the reader finds on an element into the document's scene graph. createJoined gives
 * a new object its self pointer and then calls joinDocument, which takes root and graph; until
 * then the setters that write to the graph do nothing. Style attributes go through changeStyle,
 * which reads the stored style, changes a copy and stores it back, so one attribute keeps what
 * another set. A paint that names another object is queued at the root by setPaint and looked up
 * once the whole document has been read.
 */
#include "vardun/tavik/svg/SvgObject.h"

#include "vardun/tavik/svg/SvgDefs.h"
#include "vardun/tavik/svg/SvgReader.h"
#include "vardun/tavik/svg/SvgRoot.h"
#include "vardun/tavik/svg/paint/SvgPatternBase.h"
#include "vardun/tavik/svg/values/ValueParsers.h"

namespace vardun::tavik::svg {

// Defined here because the conversion to the base needs the full SvgRoot type, which the header
// only declares; this lets createJoined stay a template in the header.
SvgObject* SvgObject::asObject(SvgRoot* root) { return root; }

// ---------------------------------------------------------------------------------------------------
// Document and scene graph

void SvgObject::joinDocument(SvgObject* root)
{
    if (!root)
        return;
    // getPtr locks the root's own weak self pointer, so setSelf must have run on the root before
    // any object joins it. The link is weak because the root's list owns the objects.
    m_root = root->getPtr();
    setRelatedSceneGraph(root->getRelatedSceneGraph());
}

void SvgObject::setRelatedSceneGraph(const SceneGraphPtr& sceneGraph)
{
    m_relatedSceneGraph = sceneGraph;
    // A virtual call: the derived object must have its graphic element ready by now. This works
    // because joining happens after construction, not in a base constructor.
    if (m_relatedSceneGraph)
        m_relatedSceneGraph->addElement(getGraphicElement());
}

// The defs test looks at the child, not at this object. Children of a defs element are therefore
// still linked below it, and its subtree stays whole for copying although no edge leads to it from
// its parent.
void SvgObject::addChild(const Ptr& child)
{
    if (!m_relatedSceneGraph || !child || std::dynamic_pointer_cast<SvgDefs>(child))
        return;
    // Objects without an element (gradients, stops, style elements) share the graph's empty vertex;
    // linking it would put a vertex without drawable into the drawn tree, under several parents.
    const auto childElement = child->getGraphicElement();
    if (childElement)
        m_relatedSceneGraph->connectElements(getGraphicElement(), childElement);
}

std::string SvgObject::getIdName() const
{
    // The cast is needed because getGraphicElement is not const; the element is just used as the
    // key of the lookup.
    return m_relatedSceneGraph ? m_relatedSceneGraph->getIdName(const_cast<SvgObject*>(this)->getGraphicElement())
                               : std::string();
}

void SvgObject::setTransform(const math::Matrix& matrix)
{
    const auto element = getGraphicElement();
    if (element && m_relatedSceneGraph)
        m_relatedSceneGraph->setTransformation(element, matrix);
}

void SvgObject::setStyle(const Style& style)
{
    const auto element = getGraphicElement();
    if (element && m_relatedSceneGraph)
        m_relatedSceneGraph->setStyle(element, style);
}

// ---------------------------------------------------------------------------------------------------
// Names

void SvgObject::setTagName(const std::string& name)
{
    if (m_relatedSceneGraph)
        m_relatedSceneGraph->setTagName(getGraphicElement(), name);
}

void SvgObject::setId(const std::string& id)
{
    // The "#" becomes part of the key, so id "a" is filed as "#a". Lookups by id must use the same
    // form.
    if (m_relatedSceneGraph)
        m_relatedSceneGraph->setIdName(getGraphicElement(), "#" + id);
}

// For example "a  b " gives ".a", then ".b", then "." for the trailing space. An empty text also
// gives one ".". Tabs and line ends do not split.
void SvgObject::setClass(const std::string& text)
{
    if (!m_relatedSceneGraph)
        return;
    const auto element = getGraphicElement();
    std::size_t start = 0;
    for (;;) {
        const std::size_t space = text.find(' ', start);
        // For the last piece space is npos, and the huge count that results is cut by substr at
        // the end of the text.
        m_relatedSceneGraph->registerClass(element, "." + text.substr(start, space - start));
        if (space == std::string::npos)
            break;
        start = text.find_first_not_of(' ', space);
        if (start == std::string::npos) {
            // Trailing spaces still give one empty piece.
            m_relatedSceneGraph->registerClass(element, ".");
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Presentation attributes

void SvgObject::set(const double& value, StrokeMiterLimit)
{
    // The unnamed tag carries no data. It picks the overload, since several attributes share the
    // value type double or string.
    changeStyle([&](Style& s) { s.setMiterLimit(value); });
}

void SvgObject::set(const IDrawContext::LineJoin& value, StrokeLineJoin_tag)
{
    changeStyle([&](Style& s) { s.setLineJoin(value); });
}

void SvgObject::set(const IDrawContext::LineCapStyle& value, StrokeLineCap_tag)
{
    changeStyle([&](Style& s) { s.setLineCap(value); });
}

void SvgObject::set(const double& value, DashOffsetStyle_tag)
{
    changeStyle([&](Style& s) {
        // The offset goes into a new Dash, never into the stored one, so another style that holds
        // the same Dash keeps its offset. Without a stored Dash a default one takes the offset
        // until an array arrives.
        Dash::Ptr dash = s.getDash() ? std::make_shared<Dash>(*s.getDash()) : std::make_shared<Dash>();
        dash->offset = value;
        s.setDash(dash);
    });
}

void SvgObject::set(const std::string& value, DashArrayStyle_tag)
{
    const Dash::Ptr dash = parseDashArray(value);
    // Without a parsed array the stored dash, offset included, stays as it is.
    if (!dash)
        return;
    changeStyle([&](Style& s) {
        // Takes over an offset that was set earlier, so stroke-dasharray and stroke-dashoffset
        // give the same dash in either order.
        if (s.getDash())
            dash->offset = s.getDash()->offset;
        s.setDash(dash);
    });
}

void SvgObject::set(const Font::Slant& value, FontStyle_tag)
{
    changeStyle([&](Style& s) { s.setFontSlant(value); });
}

void SvgObject::set(const Font::Weight& value, FontWeight_tag)
{
    changeStyle([&](Style& s) { s.setFontWeight(value); });
}

void SvgObject::set(const double& value, FontSize_tag)
{
    changeStyle([&](Style& s) { s.setFontSize(value); });
}

void SvgObject::set(const std::string& value, FontFamily_tag)
{
    changeStyle([&](Style& s) { s.setFontFamily(value); });
}

void SvgObject::set(const std::string& value, UserData_tag)
{
    // Kept in the element itself rather than in the graph's record, so this works without a scene
    // graph.
    if (const auto element = getGraphicElement())
        element->setUserData(value);
}

// Passes the value on whole, without reading the stored style first as changeStyle does, so
// nothing of the earlier style is carried over here.
void SvgObject::set(const Style& value, Style_tag) { setStyle(value); }

void SvgObject::set(const std::string& value, FillOpacityStyle_tag)
{
    // Starts opaque, which is the value used wherever parseOpacity writes nothing.
    double opacity = 1.0;
    parseOpacity(value, opacity);
    changeStyle([&](Style& s) { s.setFillOpacity(opacity); });
}

void SvgObject::set(const std::string& value, StrokeOpacityStyle_tag)
{
    double opacity = 1.0;
    parseOpacity(value, opacity);
    changeStyle([&](Style& s) { s.setStrokeOpacity(opacity); });
}

void SvgObject::set(const std::string& value, OpacityStyle_tag)
{
    double opacity = 1.0;
    parseOpacity(value, opacity);
    // One value goes to both paints and replaces what they had: after fill-opacity 0.2, an opacity
    // of 0.5 leaves 0.5 for fill and stroke, not a product.
    changeStyle([&](Style& s) { s.setFillOpacity(opacity).setStrokeOpacity(opacity); });
}

void SvgObject::set(const math::Matrix& value, Transform_tag) { setTransform(value); }

void SvgObject::set(const std::string& value, Class_tag) { setClass(value); }

void SvgObject::set(const std::string& value, Id_tag) { setId(value); }

void SvgObject::set(const std::string& value, Fill_tag) { setPaint(value, true); }

void SvgObject::set(const std::string& value, Stroke_tag) { setPaint(value, false); }

void SvgObject::set(const double& value, StrokeWidth_tag)
{
    changeStyle([&](Style& s) { s.setStrokeWidth(value); });
}

void SvgObject::setPaint(const std::string& text, bool fill)
{
    const std::string reference = parseUrl(text);
    // A reference may name an object further down in the document, so it is handed to the root as
    // a request. Before initialisation it waits there; afterwards it is answered within this call.
    if (!reference.empty()) {
        const auto root = std::dynamic_pointer_cast<SvgRoot>(getRoot());
        if (!root)
            return;
        // The callback holds the object weakly: the root's request list must not keep it alive.
        const std::weak_ptr<SvgObject> weakSelf = getPtr();
        root->requestObject(reference, [weakSelf, fill](const SvgObject::Ptr& referenced) {
            const auto self = weakSelf.lock();
            const auto source = std::dynamic_pointer_cast<SvgPatternBase>(referenced);
            // The object may be gone by now, or the id may belong to something that is no pattern
            // or gradient source. The paint then stays unchanged.
            if (!self || !source || !self->getGraphicElement())
                return;
            const IPattern::Ptr pattern = source->createPattern();
            // The style is read again when the answer comes, so attributes set between the request
            // and now are kept.
            self->changeStyle([&](Style& s) {
                if (fill)
                    s.setFillPattern(pattern);
                else
                    s.setStrokePattern(pattern);
            });
        });
        return;
    }
    // Opaque black is the starting value and remains wherever parseColor writes nothing.
    ColorRGBA colour(0, 0, 0, 1);
    parseColor(text, colour);
    // A result equal to NULL_COLOR leaves the stored paint untouched.
    if (colour == ColorRGBA::NULL_COLOR)
        return;
    changeStyle([&](Style& s) {
        if (fill)
            s.setFillColor(colour);
        else
            s.setStrokeColor(colour);
    });
}

// ---------------------------------------------------------------------------------------------------
// Attribute filing

void SvgObject::registerAttributes(SvgReader& reader)
{
    // The value type decides how the text is read and the tag which set overload receives it, so
    // each pair here must match an overload declared in the class.
    reader.registerAttribute<double, StrokeWidth_tag, SvgObject>("stroke-width");
    reader.registerAttribute<std::string, Stroke_tag, SvgObject>("stroke");
    reader.registerAttribute<std::string, Fill_tag, SvgObject>("fill");
    reader.registerAttribute<std::string, Id_tag, SvgObject>("id");
    reader.registerAttribute<std::string, Class_tag, SvgObject>("class");
    reader.registerAttribute<math::Matrix, Transform_tag, SvgObject>("transform");
    reader.registerAttribute<std::string, OpacityStyle_tag, SvgObject>("opacity");
    reader.registerAttribute<std::string, StrokeOpacityStyle_tag, SvgObject>("stroke-opacity");
    reader.registerAttribute<std::string, FillOpacityStyle_tag, SvgObject>("fill-opacity");
    reader.registerAttribute<Style, Style_tag, SvgObject>("style");
    reader.registerAttribute<double, DashOffsetStyle_tag, SvgObject>("stroke-dashoffset");
    reader.registerAttribute<std::string, DashArrayStyle_tag, SvgObject>("stroke-dasharray");
    reader.registerAttribute<std::string, FontFamily_tag, SvgObject>("font-family");
    reader.registerAttribute<double, FontSize_tag, SvgObject>("font-size");
    reader.registerAttribute<Font::Weight, FontWeight_tag, SvgObject>("font-weight");
    reader.registerAttribute<Font::Slant, FontStyle_tag, SvgObject>("font-style");
    reader.registerAttribute<IDrawContext::LineCapStyle, StrokeLineCap_tag, SvgObject>("stroke-linecap");
    reader.registerAttribute<IDrawContext::LineJoin, StrokeLineJoin_tag, SvgObject>("stroke-linejoin");
    reader.registerAttribute<double, StrokeMiterLimit, SvgObject>("stroke-miterlimit");
    reader.registerAttribute<std::string, UserData_tag, SvgObject>("user-data");
}

}  // namespace vardun::tavik::svg
