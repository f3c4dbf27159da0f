#include "gui/components/circuit/ui/NodePalette.h"

#include <vector>

namespace kel::gui::components::ui {

vardun::tavik::ColorRGBA nextNodeColor(const std::shared_ptr<vardun::tavik::components::AComponent>&)
{
    static std::vector<vardun::tavik::ColorRGBA> s_palette;
    static unsigned s_counter = 0;
    if (s_palette.empty()) {
        s_palette.reserve(100);
        for (const char* name : {"red", "CornflowerBlue", "DeepPink", "Gold", "HotPink", "Khaki", "Orchid",
                                 "SpringGreen", "MediumVioletRed", "LightSteelBlue", "SlateBlue", "YellowGreen",
                                 "Fuchsia", "DeepPink", "MintCream"})
            s_palette.push_back(vardun::tavik::ColorRGBA::getColorByName(name));
    }
    auto& colour = s_palette[s_counter++ % s_palette.size()];
    colour[3] = 0.4;
    return colour;
}

}  // namespace kel::gui::components::ui
