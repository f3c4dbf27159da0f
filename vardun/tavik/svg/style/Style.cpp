/*
 * Builds, layers, applies and prints styles whose members can each be left open. The same not-set
 * tests steer the three main paths: intoContext skips open members, add fills them from another
 * style, and toString prints them as "none". Text enters through fromString, which hands it to the
 * declaration reader. Paints and dashes are held by shared pointer, so a change made inside one of
 * them shows in each style that holds it.
 */
#include "vardun/tavik/svg/style/Style.h"

#include "vardun/math/Transform2D.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/style/StyleDeclarations.h"

#include <sstream>

namespace vardun::tavik::svg {

namespace {

// An enumeration member is not set when it holds -1.
template <typename E>
bool isSet(E value)
{
    // Line cap and line join have no named not-set value, so the header casts -1 into them; this
    // test covers them along with font slant and weight.
    return static_cast<std::int32_t>(value) != -1;
}

Style makeDefaultStyle()
{
    Style s;
    s.setFillColor(ColorRGBA(0.0, 0.0, 0.0, 1.0))
        .setStrokeWidth(1.0)
        .setFontFamily("arial")
        .setFontSize(11.0)
        .setFontSlant(Font::Slant::NORMAL)
        .setFontWeight(Font::Weight::NORMAL)
        .setFillOpacity(1.0)
        .setStrokeOpacity(1.0);
    return s;
}

// An empty pointer prints "none"; any other paint is asked for its colour.
std::string paintText(const IPattern::Ptr& paint)
{
    return paint ? ColorRGBA::toHexString(paint->getColor()) : "none";
}

// NONE is +infinity, which equals itself, so a plain comparison is enough.
std::string numberText(double value) { return value == NONE ? "none" : tavik::toString(value); }

}  // namespace

// Built during static initialisation, so the drawing factory must already be obtainable then, and
// static initialisers in other source files cannot count on this style being ready.
const Style Style::DEFAULT_STYLE = makeDefaultStyle();

math::Matrix Style::NonePattern::getMatrix() { return math::notSetMatrix3(); }

// The pointer leads to a modifiable style, so a write through it would change the null style for
// every caller.
const Style::Ptr& Style::getNullStyle()
{
    static const Ptr nullStyle = std::make_shared<Style>();
    return nullStyle;
}

Style Style::fromString(const std::string& text)
{
    Style s;
    // The font goes in before the text is read, so declarations override it one member at a time:
    // "font-family: serif" replaces arial and leaves the size at 11.
    s.setFont(Font("arial", 11.0, Font::Slant::NORMAL, Font::Weight::NORMAL));
    std::istringstream in(text);
    in >> s;
    return s;
}

Style& Style::setFont(const Font& font)
{
    // All four members are overwritten, so a font with members that are not set clears those of
    // the style.
    m_fontFamily = font.family;
    m_fontSize = font.size;
    m_fontSlant = font.slant;
    m_fontWeight = font.weight;
    return *this;
}

Style& Style::setFillColor(const ColorRGBA& color)
{
    // "No paint" is stored as an object, not as an empty pointer. It therefore counts as set, and
    // add does not replace it with the paint of another style.
    if (color == ColorRGBA::NONE_COLOR)
        m_fillPattern = std::make_shared<NonePattern>();
    else
        m_fillPattern = getTavikFactory()->createSolidPattern(color);
    return *this;
}

Style& Style::setStrokeColor(const ColorRGBA& color)
{
    if (color == ColorRGBA::NONE_COLOR)
        m_strokePattern = std::make_shared<NonePattern>();
    else
        m_strokePattern = getTavikFactory()->createSolidPattern(color);
    return *this;
}

void Style::intoContext(const IDrawContext::Ptr& context) const
{
    // Members that are not set leave the context's current value in place. An opacity travels only
    // inside a paint, so it has no effect here when this style has no paint of that kind. It is
    // written before the paint is handed over; without an own opacity the paint keeps the one it
    // last received.
    if (m_strokePattern) {
        if (m_strokeOpacity != NONE)
            m_strokePattern->setOpacity(m_strokeOpacity);
        context->setStrokePattern(m_strokePattern);
    }
    if (m_fillPattern) {
        if (m_fillOpacity != NONE)
            m_fillPattern->setOpacity(m_fillOpacity);
        context->setFillPattern(m_fillPattern);
    }
    if (m_strokeWidth != NONE)
        context->setStrokeWidth(m_strokeWidth);
    if (m_dash)
        context->setDash(m_dash);
    if (m_fontFamily != Font::UNDEFINED_FAMILY)
        context->setFontFace(m_fontFamily);
    if (m_fontSize != NONE)
        context->setFontSize(m_fontSize);
    if (isSet(m_fontSlant))
        context->setFontSlant(m_fontSlant);
    if (isSet(m_fontWeight))
        context->setFontWeight(m_fontWeight);
    if (isSet(m_lineCap))
        context->setLineCap(m_lineCap);
    if (m_miterLimit != NONE)
        context->setMiterLimit(m_miterLimit);
    if (isSet(m_lineJoin))
        context->setLineJoin(m_lineJoin);
}

// The receiver is the stronger layer, so call it on the most specific style and pass the more
// general one. A stroke width of 3 stays 3 when the other has 1, while an open width becomes 1.
// Paint and opacity are filled separately, so an own paint can end up with the other's opacity.
Style& Style::add(const Style& other)
{
    if (!m_strokePattern && other.m_strokePattern)
        setStrokePattern(other.m_strokePattern);
    if (m_strokeWidth == NONE && other.m_strokeWidth != NONE)
        m_strokeWidth = other.m_strokeWidth;
    // The dash is taken as a whole, lengths and offset together, and both styles then point to the
    // same object.
    if (!m_dash && other.m_dash)
        setDash(other.m_dash);
    if (!m_fillPattern && other.m_fillPattern)
        setFillPattern(other.m_fillPattern);
    if (m_fontFamily == Font::UNDEFINED_FAMILY && other.m_fontFamily != Font::UNDEFINED_FAMILY)
        m_fontFamily = other.m_fontFamily;
    if (m_fontSize == NONE && other.m_fontSize != NONE)
        m_fontSize = other.m_fontSize;
    if (!isSet(m_fontSlant) && isSet(other.m_fontSlant))
        m_fontSlant = other.m_fontSlant;
    if (!isSet(m_fontWeight) && isSet(other.m_fontWeight))
        m_fontWeight = other.m_fontWeight;
    if (m_strokeOpacity == NONE && other.m_strokeOpacity != NONE)
        m_strokeOpacity = other.m_strokeOpacity;
    if (m_fillOpacity == NONE && other.m_fillOpacity != NONE)
        m_fillOpacity = other.m_fillOpacity;
    if (!isSet(m_lineCap) && isSet(other.m_lineCap))
        m_lineCap = other.m_lineCap;
    if (m_miterLimit == NONE && other.m_miterLimit != NONE)
        m_miterLimit = other.m_miterLimit;
    if (!isSet(m_lineJoin) && isSet(other.m_lineJoin))
        m_lineJoin = other.m_lineJoin;
    return *this;
}

std::string Style::toString() const
{
    std::string dash = "none";
    // A dash without lengths prints as "none" and its offset is left out. Lengths 5 and 2 are
    // joined by a space, and the offset follows as a declaration of its own.
    if (m_dash && !m_dash->dashes.empty()) {
        dash.clear();
        for (std::size_t i = 0; i < m_dash->dashes.size(); ++i)
            dash += (i ? " " : "") + tavik::toString(m_dash->dashes[i]);
        dash += "; stroke-dashoffset: " + tavik::toString(m_dash->offset);
    }
    const std::string family = m_fontFamily == Font::UNDEFINED_FAMILY ? "none" : m_fontFamily;
    // The not-set case is tested first because the last branch turns every remaining value into
    // "normal".
    const char* weight = !isSet(m_fontWeight) ? "none" : m_fontWeight == Font::Weight::BOLD ? "bold" : "normal";
    const char* slant = !isSet(m_fontSlant)            ? "none"
                        : m_fontSlant == Font::Slant::ITALIC  ? "italic"
                        : m_fontSlant == Font::Slant::OBLIQUE ? "oblique"
                                                             : "normal";
    return "stroke: " + paintText(m_strokePattern) + "; stroke-width: " + numberText(m_strokeWidth) +
           "; stroke-opacity: " + numberText(m_strokeOpacity) + "; stroke-dasharray: " + dash +
           "; fill: " + paintText(m_fillPattern) + "; fill-opacity: " + numberText(m_fillOpacity) +
           "; font-family: " + family + "; font-size: " + numberText(m_fontSize) + "; font-weight: " + weight +
           "; font-style: " + slant + ";";
}

}  // namespace vardun::tavik::svg
