#pragma once
// The text element: its start point and its text (the element's leading text) go to a text element.

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/content/Text.h"

namespace vardun::tavik::svg {

class SvgText : public SvgObject {
public:
    struct X_tag {};
    struct Y_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgText> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_text; }
    void setXmlText(const std::string& text) override { m_text->setText(text); }
    virtual void set(const units::Unit& value, Y_tag) { m_text->pos.y = value; }
    virtual void set(const units::Unit& value, X_tag) { m_text->pos.x = value; }

private:
    SvgText() : m_text(graphicElements::Text::create()) {}
    const graphicElements::Text::Ptr m_text;
};

}  // namespace vardun::tavik::svg
