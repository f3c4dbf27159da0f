#pragma once
// Delegate of KelParameterLabel: the basic label's text, then a bar (0, 0, width × value, height)
// filled and outlined with the style "KelParameterLabel.style" over it. A value of 1 fills the label.

#include <memory>

#include "vardun/tavik/components/basicLookAndFeel/BasicLabelUI.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components::ui {

class KelParameterLabelUI : public vardun::tavik::components::ui::basic::BasicLabelUI {
public:
    static constexpr const char* kStyleKey = "KelParameterLabel.style";

    static std::shared_ptr<KelParameterLabelUI> create() { return std::make_shared<KelParameterLabelUI>(); }

    /// Reads the bar style; the basic label's own installation does not run.
    void installUI(vardun::tavik::components::AComponent& component) override;
    void draw(const ContextPtr& context, vardun::tavik::components::AComponent& component) override;

    const vardun::tavik::svg::Style& getBarStyle() const { return m_barStyle; }

private:
    vardun::tavik::svg::Style m_barStyle;
};

}  // namespace kel::gui::components::ui
