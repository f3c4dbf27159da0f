#pragma once
// The drawn delegate of the knob parameter node. The node's own knob draws itself; this delegate
// draws the corona around it in two halves ("KelStdKnobCorona01.color" left, "...02.color" right),
// takes its radius from "StdKnob.radius" (corona 15 wider) and splits the corona into two handles: a
// press at x up to the corona radius starts a parameter connection, one further right moves the node.
// The knob's mouse events act as the node's: clicks go to the controller, entering and leaving fade
// the corona, a drag marks the knob "Parameter.edit" until a release outside the corona; every change
// of the knob's value redraws the node. Window thread only.

#include <memory>

#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/ui/KelNodeUI.h"

namespace kel::gui::components::ui {

class KelParameterUIBase : public KelNodeUI {
public:
    static constexpr const char* kEditKey = "Parameter.edit";
    static constexpr double kKnobCoronaWidth = 15.0;

    ~KelParameterUIBase() override;

    void drawCorona(const ContextPtr& context, AComponent& component) override;
    int getHitRegion(const MouseEvent& event) override;
    void installListeners(AComponent& component) override;
    double getRadius(const AComponent& component) const override;
    double getCoronaRadius(const AComponent& component) const override
    {
        return getRadius(component) + kKnobCoronaWidth;
    }

    void onKnobMouseEvent(const MouseEvent& event);
    void onKnobChanged();

private:
    std::weak_ptr<KelParameter> m_parameter;
};

template <class Tag>
class KelParameterUI : public KelParameterUIBase {
public:
    static std::shared_ptr<KelParameterUI> create()
    {
        auto ui = std::make_shared<KelParameterUI>();
        ui->setSelf(ui);
        return ui;
    }
};

}  // namespace kel::gui::components::ui
