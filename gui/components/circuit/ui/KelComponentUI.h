#pragma once
// Common delegate base of the circuit components a user can touch (nodes, connections, flags): a
// weak pointer to itself (signal connections made on its behalf end with it), an optional icon drawn
// centred, the component's context menu (a title row with the component's name, then the entries of
// fillPopupMenu, "remove" here) and the class's help text as tooltip when the component has none.
// Window thread only; the delegate takes no lock.

#include <functional>
#include <memory>

#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/drawing/ISurface.h"

namespace vardun::tavik::components {
class PopupMenu;
namespace events {
class MouseEvent;
}
}  // namespace vardun::tavik::components

namespace kel::gui::components {
class KelCircuidView;
class KelComponent;
}  // namespace kel::gui::components

namespace kel::gui::components::ui {

class KelComponentUI : public vardun::tavik::components::ui::AComponentUI {
public:
    using AComponent = vardun::tavik::components::AComponent;
    using MenuPtr = std::shared_ptr<vardun::tavik::components::PopupMenu>;
    using ViewPtr = std::shared_ptr<KelCircuidView>;
    using KelPtr = std::shared_ptr<KelComponent>;

    ~KelComponentUI() override;

    void setSelf(const std::shared_ptr<AComponentUI>& self) { m_self = self; }
    /// The delegate itself; empty once its last owner released it.
    std::shared_ptr<AComponentUI> getPtr() const { return m_self.lock(); }
    void setIcon(const vardun::tavik::ISurface::Ptr& icon) { m_icon = icon; }
    const vardun::tavik::ISurface::Ptr& getIcon() const { return m_icon; }
    /// A component without tooltip text gets the help text of its run-time class (maybe empty).
    void installHelpText(AComponent& component);

    /// installListeners, then installDefaults.
    void installUI(AComponent& component) override;
    /// Outlines the bounds in opaque black.
    void draw(const ContextPtr& context, AComponent& component) override;

    /// Adds the entries after the title row; here the one entry "remove".
    virtual void fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component);
    /// Context menu and help text.
    virtual void installDefaults(AComponent& component);
    virtual void installListeners(AComponent& component);
    /// A parentless popup menu: the title row, then fillPopupMenu's entries.
    virtual MenuPtr createPopupMenu(const KelPtr& component, const ViewPtr& view);
    /// Paints the icon centred on the component; the translation stays on the context.
    virtual void drawIcon(const ContextPtr& context, AComponent& component);

private:
    std::weak_ptr<AComponentUI> m_self;
    vardun::tavik::ISurface::Ptr m_icon;
};

/// A parentless popup menu: a title row with the component's name (empty without one), then what
/// `fill` adds. Empty when it ends up without rows.
std::shared_ptr<vardun::tavik::components::PopupMenu> createTitledPopupMenu(
    const std::shared_ptr<KelComponent>& component,
    const std::function<void(const std::shared_ptr<vardun::tavik::components::PopupMenu>&)>& fill);
/// Appends "remove": the controller's removeComponent on the view and the component, both held weakly.
void addRemoveEntry(const std::shared_ptr<vardun::tavik::components::PopupMenu>& menu,
                    const std::shared_ptr<KelCircuidView>& view, const std::shared_ptr<KelComponent>& component);

/// Hands a mouse event of a circuit component to the circuit controller's mouse handler.
void forwardMouseEventToControl(const vardun::tavik::components::events::MouseEvent& event);

}  // namespace kel::gui::components::ui
