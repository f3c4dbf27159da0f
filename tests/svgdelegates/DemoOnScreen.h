#pragma once
// The demonstration circuit in the default style, built by the controller in a window on an X
// server of the test's own (real input through XTest), with a plug-in instance behind the view;
// pixel probes around a node's centre and what corvane-host renders from the instance's state.

#include <memory>
#include <string>
#include <vector>

#include "../delegates/OnScreenSupport.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "tools/circuit/DemoCircuit.h"
#include "vardun/tavik/components/ui/AComponentUI.h"

namespace kel::processing {
class CorvanePlug;
}

namespace corvane::test {

struct Rgb {
    int r, g, b;
};

/// The sum of the three channels' differences.
int difference(const Rgb& a, const Rgb& b);

/// The delegate a dual delegate installed (the SVG one or its fallback); empty for other delegates.
std::shared_ptr<vardun::tavik::components::ui::AComponentUI> activeUI(
    const std::shared_ptr<vardun::tavik::components::AComponent>& component);

class DemoOnScreen : public CircuitOnScreen {
protected:
    void SetUp() override;

    /// The colour `offset` from the centre of `node` in the shot.
    Rgb rgbAt(const vardun::tavik::CairoImageSurface::Ptr& shot,
              const std::shared_ptr<vardun::tavik::components::AComponent>& node, vardun::tavik::Point2D offset);
    /// What corvane-host renders from the instance's state: the text of "(peak ...)".
    std::string renderedPeak(const std::string& name);
    /// A hosted plug-in node of kEqualizerModule added as the plug-in browser adds one (its default
    /// knobs with it), the selection cleared and hidden; not placed. Empty when it cannot be made.
    std::shared_ptr<kel::gui::components::KelProcessorNode> addEqualizer();
    /// The knobs whose owner link starts at `node`, in the view's order.
    std::vector<std::shared_ptr<kel::gui::components::KelParameter>> knobsOf(
        const std::shared_ptr<kel::gui::components::KelProcessorNode>& node) const;

    kel::processing::CorvanePlug* plug = nullptr;
    corvane::tools::DemoCircuit demo;
};

}  // namespace corvane::test
