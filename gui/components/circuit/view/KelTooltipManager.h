#pragma once
// The editor's tooltip manager: entering a component inside a circuit view shows its tooltip text
// at once as a hint in the view's status bar (no tooltip window); leaving it takes the hint away
// unless another message has replaced it. The parts of a circuit component (the elements of its SVG
// image) and the knobs, ports and links without a help text have no tooltip of their own: their
// delegates report them through partEntered and partExited, which show the component's hint. Elsewhere it behaves as the toolkit's default manager, entry and exit alike, but opens its window
// just below and right of the pointer's tip, framed by a thin line and with room around the text.
// Window thread only.

#include "vardun/tavik/components/tooltips/DefaultTooltipManager.h"

namespace kel::gui::components {

class KelTooltipManager : public vardun::tavik::components::DefaultTooltipManager {
public:
    /// Where the tooltip window opens relative to the pointer (screen): beside the pointer's arrow.
    static constexpr double kPointerOffsetX = 12;
    static constexpr double kPointerOffsetY = 18;
    /// Room between the window's frame and the text, left and right (the label's own height
    /// already leaves room above and below).
    static constexpr double kPadding = 6;

    /// Created on first use, destroyed at exit; afterwards std::logic_error "Dead Reference Detected".
    static KelTooltipManager& getInstance();

    /// The default handling, with the window's place taken beside the pointer.
    void onMouseEvent(void* source, const vardun::tavik::components::events::MouseEvent& event) override;
    void mouseEntered(const vardun::tavik::components::events::MouseEvent& event) override;
    void mouseExited(const vardun::tavik::components::events::MouseEvent& event) override;
    /// The pointer entered or left `event`'s source, a part without a tooltip text of its own: the
    /// hint of the circuit component it belongs to (its tooltip text; without one, the ends of a link
    /// or the component's name), inside a circuit view; nothing else.
    void partEntered(const vardun::tavik::components::events::MouseEvent& event);
    void partExited(const vardun::tavik::components::events::MouseEvent& event);
    /// The default window, widened by the padding and framed.
    void showTooltip(const ComponentPtr& component) override;

protected:
    KelTooltipManager() = default;
    friend class vardun::com::SingletonHolder<KelTooltipManager>;
};

}  // namespace kel::gui::components
