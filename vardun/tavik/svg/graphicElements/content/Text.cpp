#include "vardun/tavik/svg/graphicElements/content/Text.h"

#include <boost/algorithm/string/replace.hpp>

namespace vardun::tavik::svg::graphicElements {

Text::Ptr Text::create()
{
    Ptr text(new Text());
    text->setSelf(text);
    return text;
}

void Text::setText(const std::string& text) { m_text = boost::algorithm::replace_all_copy(text, "nbsp;", " "); }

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
