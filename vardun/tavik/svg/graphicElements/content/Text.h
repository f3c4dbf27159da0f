#pragma once
// A text drawn as the outline of its glyphs from its start point (the baseline's left end), in the
// context's current font, so it is filled and stroked like any other shape.

#include "vardun/tavik/drawing/Shape.h"
#include "vardun/tavik/svg/graphicElements/GraphicElement.h"
#include "vardun/tavik/svg/units/Unit.h"

namespace vardun::tavik::svg::graphicElements {

class Text : public virtual GraphicElement, public Shape {
public:
    using Ptr = std::shared_ptr<Text>;

    static Ptr create();

    /// Stores the text with every "nbsp;" (the entity as it arrives without its ampersand handled)
    /// replaced by one blank.
    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }

    void shape(const IDrawContext::Ptr& context) override;
    std::string toString() override { return "Text[" + m_text + "]"; }
    GraphicElement::Ptr clone() override;
    /// The start point, the text, the context's current font and its transformation; false while the
    /// text trace is active.
    bool appendOutlineKey(const IDrawContext::Ptr& context, std::string& key) const override;
    Text& operator=(const Text& other);

    units::Point2D pos;

protected:
    Text() = default;

private:
    std::string m_text;
};

}  // namespace vardun::tavik::svg::graphicElements
