#pragma once
// The colours handed out in turn to processor nodes as their background: 15 keyword colours, each
// given with alpha 0.4. Window thread only.

#include <memory>

#include "vardun/tavik/drawing/ColorRGBA.h"

namespace vardun::tavik::components {
class AComponent;
}

namespace kel::gui::components::ui {

/// The next palette colour with alpha 0.4; the component does not take part in the choice.
vardun::tavik::ColorRGBA nextNodeColor(const std::shared_ptr<vardun::tavik::components::AComponent>& component);

}  // namespace kel::gui::components::ui
