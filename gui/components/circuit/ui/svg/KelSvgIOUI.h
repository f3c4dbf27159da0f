#pragma once
// SVG delegate of the four IO kinds (processor inputs and outputs, the circuit's entries and exits):
// an SVG node with the connection gesture on its core, no menu entries of its own, the IO's display
// text in the text element "#kel-io-display" and its active state (flag bit 1) shown by the element
// "#kel-io-active". Both elements are optional; the IO's changes are followed only when the document
// has the active element. Window thread only.

#include <memory>

#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"
#include "vardun/com/events/PropertyChanged.h"

namespace kel::gui::components {
class KelIO;
}

namespace kel::gui::components::ui {

class KelSvgIOUI : public KelSvgNodeUI {
public:
    static constexpr const char* kDisplayId = "#kel-io-display";
    static constexpr const char* kActiveId = "#kel-io-active";

    static std::shared_ptr<KelSvgIOUI> create() { return std::make_shared<KelSvgIOUI>(); }
    KelSvgIOUI() = default;
    ~KelSvgIOUI() override;

    /// The SVG node's installation, then the display text and the active element (hidden).
    void installUI(AComponent& component) override;
    /// Brings the active element in line with the port's flags when it shows other ones: a change
    /// left unshown while the port lay out of view (see onPropertyChanged), or a flag stored
    /// without an event (KelIO::storeFlag).
    void draw(const ContextPtr& context, AComponent& component) override;
    void fillPopupMenu(const MenuPtr&, const ViewPtr&, const KelPtr&) override {}

    /// Writes the text into the display element ("nbsp;" shows as a blank); nothing without one.
    void setDisplayText(const std::string& text);
    /// "property state": the active element follows bit 1 of the new flags (under the image's tree
    /// lock, 30 s at most, else DeadLockException), and a change redraws the element's box; while
    /// the port lies out of its view, nothing is shown, and the port's next drawing, once it is in
    /// view again, shows its state then. "property display txt": setDisplayText.
    void onPropertyChanged(const vardun::com::events::PropertyChanged& event);

private:
    /// Asks for a redraw of the active element's box, its stroke within, out to whole pixels and one
    /// more (the whole image when it has no proxy or box).
    void redrawActive();

    /// The active element made to follow the port's flags, under the image's tree lock.
    void showActive(const KelIO& port);
    /// Whether the active element shows what the port's flags say.
    bool showsFlags(const KelIO& port) const;

    std::weak_ptr<AComponent> m_port;
    int m_shownActive = -1;  // what the active element shows (1 shown, 0 hidden, -1 no element yet)
    std::weak_ptr<vardun::tavik::IDrawable> m_activeElement;
    std::weak_ptr<vardun::tavik::IDrawable> m_displayElement;
};

}  // namespace kel::gui::components::ui
