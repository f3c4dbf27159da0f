#include "vardun/tavik/svg/graphicElements/content/Text.h"

#include "vardun/tavik/svg/graphicElements/OutlineKey.h"
#include "vardun/tavik/text/TextTrace.h"

#include <boost/algorithm/string/replace.hpp>

namespace vardun::tavik::svg::graphicElements {

Text::Ptr Text::create()
{
    Ptr text(new Text());
    text->setSelf(text);
    return text;
}

void Text::setText(const std::string& text) { m_text = boost::algorithm::replace_all_copy(text, "nbsp;", " "); }

bool Text::appendOutlineKey(const IDrawContext::Ptr& context, std::string& key) const
{
    // A traced text goes into the trace wherever it is drawn, so it is drawn under any clip.
    if (TextTrace::isActive())
        return false;
    outlineKey::append(key, m_text);
    outlineKey::append(key, context->getCurrentFont());
    // Hinted glyph outlines and rounded advances follow where the text lands on the device, not
    // only its user-space values.
    Point2D origin(0.0, 0.0), across(1.0, 0.0), down(0.0, 1.0);
    context->userToDevice(origin);
    context->userToDeviceDistance(across);
    context->userToDeviceDistance(down);
    for (const double value : {origin.x, origin.y, across.x, across.y, down.x, down.y})
        outlineKey::append(key, value);
    return outlineKey::append(key, pos);
}

void Text::shape(const IDrawContext::Ptr& context)
{
    context->moveTo(units::solvePoint(pos, context));
    context->textPath(m_text);
}

Text& Text::operator=(const Text& other)
{
    GraphicElement::operator=(other);
    pos = other.pos;
    m_text = other.m_text;
    return *this;
}

GraphicElement::Ptr Text::clone()
{
    Ptr copy = create();
    *copy = *this;
    return copy;
}

}  // namespace vardun::tavik::svg::graphicElements
