#pragma once
// The title row of the circuit's context menus: a transparent label with the component's name,
// styled from the UI property "KelComponent.menu.label.style" (the drawing layer's default style when
// none is filed) and 10 taller than its text. Window thread only.

#include <memory>

#include "vardun/tavik/components/controls/Label.h"

namespace kel::gui::components {

class KelMenuLabel : public vardun::tavik::components::Label {
public:
    using Ptr = std::shared_ptr<KelMenuLabel>;
    static constexpr const char* kStyleKey = "KelComponent.menu.label.style";

    static Ptr create() { return createComponent<KelMenuLabel>(); }
    ~KelMenuLabel() override;

    /// Transparent; foreground = the style's stroke paint, background = its fill paint, font = its font.
    void postConstructor() override;
    /// The minimum size with 10 more in height; the width is not padded.
    vardun::tavik::Dimension getPreferredSize() override;

protected:
    friend class vardun::tavik::components::AComponent;
    KelMenuLabel();
};

}  // namespace kel::gui::components
