#pragma once
// Delegate of the circuit view. It draws nothing of its own: it connects the circuit's mouse
// listener (rubber band, panning, clicks to the controller) to the view's content panel and gives the
// panel the view's help text as tooltip. The listener lives inside the delegate and its connection
// ends with it, so a view given a new delegate never hears the old one. Window thread only.

#include <memory>

#include "gui/components/circuit/ui/mouse/KelCircuidMouseListener.h"
#include "vardun/tavik/components/ui/AComponentUI.h"

namespace kel::gui::components::ui {

class KelCircuidViewUI : public vardun::tavik::components::ui::AComponentUI {
public:
    using AComponent = vardun::tavik::components::AComponent;

    static std::shared_ptr<KelCircuidViewUI> create();
    KelCircuidViewUI();
    ~KelCircuidViewUI() override;

    void setSelf(const std::shared_ptr<KelCircuidViewUI>& self) { m_self = self; }

    /// Listener on the content panel and its help text; nothing on a component that is no circuit view.
    void installUI(AComponent& component) override;
    void draw(const ContextPtr&, AComponent&) override {}

    KelCircuidMouseListener& getMouseListener() { return m_mouseListener; }

private:
    std::weak_ptr<KelCircuidViewUI> m_self;
    KelCircuidMouseListener m_mouseListener;
};

}  // namespace kel::gui::components::ui
