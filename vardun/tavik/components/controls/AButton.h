#pragma once
// A button is its own model: a component whose second base is the model class, so the model's flags,
// callback and events are those of the button object. It neither draws nor handles the mouse: its
// delegate does both. A bare AButton gets no delegate; Button, CheckBox and BasicArrowButton do.

#include <string>

#include "vardun/tavik/components/AComponent.h"

namespace vardun::tavik::components {

template <class Model>
class AButton : public AComponent, public Model {
public:
    static constexpr Coordinate kFontSize = 15;

    ~AButton() override = default;

    const std::string& getText() const { return m_text; }
    /// Stores the text and nothing else: a caller that changes a shown button redraws it itself.
    void setText(const std::string& text) { m_text = text; }

protected:
    AButton()
    {
        Font font = getFont();
        font.size = kFontSize;
        initFont(font);
    }

private:
    std::string m_text;
};

}  // namespace vardun::tavik::components
