#pragma once
// SVG delegate of the knob parameter nodes: the document's "tavik-knob" proxy takes the place of the
// parameter's knob widget and edits the widget's value model; "#corona-knob", a second corona that
// fades with the node's, is where connections are drawn from (the document's "#core" starts none).
// Every element is looked up before the widget is detached, and uninstalling puts a detached widget
// back, so a node that falls back to the drawn look keeps a working knob. The menu is the drawn
// knob's: the title row, then "remove". Window thread only.

#include <memory>

#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"

namespace kel::gui::components::ui {

class KelSvgKnobUI : public KelSvgNodeUI {
public:
    static std::shared_ptr<KelSvgKnobUI> create() { return std::make_shared<KelSvgKnobUI>(); }
    KelSvgKnobUI() = default;
    ~KelSvgKnobUI() override;

    /// The SVG node's installation, then the knob parts; throws "KelSvgKnobUI no tavik-knob defined",
    /// "... more than one tavik-knob defined", "... no tavik-handle defined", "... more than one
    /// tavik-handle defined" or the missing "#corona-knob" error, each before the widget is touched.
    void installUI(AComponent& component) override;
    /// Puts back the knob widget this delegate took out, then the SVG component's uninstall.
    void uninstallUI(AComponent& component) override;
    /// The knob's corona first, then the node's; nothing when the knob's corona is gone.
    void setCoronaAlpha(double alpha) override;
    /// "#corona-knob": connections start there.
    DummyPtr getCore() const override { return m_coronaKnob.lock(); }

    DummyPtr getKnob() const { return m_knob.lock(); }
    DummyPtr getHandle() const { return m_handle.lock(); }

private:
    std::weak_ptr<SvgComponent::Dummy> m_knob;
    std::weak_ptr<SvgComponent::Dummy> m_handle;
    std::weak_ptr<SvgComponent::Dummy> m_coronaKnob;
    std::weak_ptr<AComponent> m_detachedWidget;
};

}  // namespace kel::gui::components::ui
