#pragma once
// Delegate of the circuit view's selection: draws it as a rectangle in "KelSelection.selectedStyle",
// keeps the two formatters the user switches between, moves the selection with its members through
// a KelSelectionMouseListener (the ports and knobs under it stay within reach), and gives it the menu "flip orientation", "pack items",
// "remove items". Each menu action holds the selection weakly and does nothing once it is gone
// (packing and removing also need a circuit view around it). Window thread only.

#include <memory>

#include "gui/components/circuit/KelSelection.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components {
class IFormatter;
class KelCircuidView;
class KelPacket;
}  // namespace kel::gui::components

namespace kel::gui::components::ui {

class KelSelectionMouseListener;

class KelSelectionUI : public vardun::tavik::components::ui::AComponentUI {
public:
    using AComponent = vardun::tavik::components::AComponent;

    static std::shared_ptr<KelSelectionUI> create();
    KelSelectionUI();
    ~KelSelectionUI() override;

    void setSelf(const std::shared_ptr<KelSelectionUI>& self) { m_self = self; }

    /// installDefaults, installListeners, installPopupMenu.
    void installUI(AComponent& component) override;
    /// The selection's bounds, except where a port or a knob lies: a press there starts a connection
    /// (or moves the knob) even inside a selection, so a group just added can be wired at once.
    bool contains(const AComponent& component, const vardun::tavik::Point2D& point) const override;
    /// The bounds filled, then stroked, in the selected style.
    void draw(const ContextPtr& context, AComponent& component) override;

    /// A fresh KelSelectionMouseListener on the component's mouse events, ending with the delegate.
    virtual void installListeners(AComponent& component);
    /// The style (kept when the store has none), fresh formatters, the vertical one for the selection.
    virtual void installDefaults(AComponent& component);
    virtual void installPopupMenu(AComponent& component);

    /// A row becomes a column at the same top-left corner and back; any other formatter becomes the
    /// vertical one.
    void flipOrientation(const std::weak_ptr<AComponent>& component);
    /// One packet of the live, visible circuit components, centred on the selection, with a flag.
    static void packItems(const std::weak_ptr<AComponent>& component);
    /// Every live circuit component of the selection through the controller's removal.
    static void removeItems(const std::weak_ptr<AComponent>& component);
    /// Packs the members into a new packet at z 4.0 with its flag at 1.0, named "Packet [N items]".
    static std::shared_ptr<KelPacket> createPacket(const std::shared_ptr<KelCircuidView>& view,
                                                   const KelSelection::Members& members);

    const std::shared_ptr<IFormatter>& getVerticalFormatter() const { return m_verticalFormatter; }
    const std::shared_ptr<IFormatter>& getHorizontalFormatter() const { return m_horizontalFormatter; }
    const vardun::tavik::svg::Style& getSelectedStyle() const { return m_selectedStyle; }

protected:
    std::weak_ptr<KelSelectionUI> getSelf() const { return m_self; }
    void setMouseListener(const std::shared_ptr<KelSelectionMouseListener>& listener) { m_mouseListener = listener; }
    const std::shared_ptr<KelSelectionMouseListener>& getMouseListener() const { return m_mouseListener; }

private:
    std::shared_ptr<IFormatter> m_verticalFormatter;
    std::shared_ptr<IFormatter> m_horizontalFormatter;
    vardun::tavik::svg::Style m_selectedStyle;
    std::weak_ptr<KelSelectionUI> m_self;
    std::shared_ptr<KelSelectionMouseListener> m_mouseListener;
};

}  // namespace kel::gui::components::ui
