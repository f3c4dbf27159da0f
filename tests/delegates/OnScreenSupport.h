#pragma once
// A circuit view with the circuit look and feel in a framed window on an X server of the test's own
// (real input through XTest goes to whatever lies under that server's only pointer), and a small
// circuit built straight into the view: an entry, a Volume, a DC Tester, the hosted 3BandEQ-vst.so,
// two knobs, an exit, links between them and the nodes' flags.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "support/PrivateXServer.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

struct _XDisplay;

namespace kel::processing {
class CorvanePlug;
}

namespace corvane::test {

namespace kc = kel::gui::components;

struct Circuit {
    std::shared_ptr<kc::KelConcreteIO<kc::ioTypes::Entry>> entry;
    std::shared_ptr<kc::KelConcreteIO<kc::ioTypes::Exit>> exit;
    std::shared_ptr<kc::KelConcreteProcessor<kc::processorTypes::Volume>> volume;
    std::shared_ptr<kc::KelConcreteProcessor<kc::processorTypes::DCTester>> dcTester;
    std::shared_ptr<kc::KelProcessorNode> equalizer;
    std::shared_ptr<kc::KelConcreteParameter<kc::contollerTypes::StdKnob>> knob1;
    std::shared_ptr<kc::KelConcreteParameter<kc::contollerTypes::StdKnob>> knob2;
};

/// The hosted equaliser of dpf-plugins-vst.
inline constexpr const char* kEqualizerModule = "/usr/lib/vst/3BandEQ-vst.so";
/// A plug-in node of kEqualizerModule from the view's component factory, its ports, name and flag
/// from the module; not placed. The view must be registered with a plug-in instance.
std::shared_ptr<kc::KelProcessorNode> createEqualizerNode(const kc::KelCircuidView::Ptr& view);

class CircuitOnScreen : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Builds the circuit in the view and lets it paint. The view is registered with a plug-in
    /// instance of its own, whose component factory makes the equaliser from the installed
    /// 3BandEQ-vst.so (a real hosted plug-in node, drawn by the drawn plug-in delegate).
    void buildCircuit();
    /// Registers the view with a plug-in instance of its own, closed in TearDown; that instance.
    kel::processing::CorvanePlug& openInstance();
    /// The window once two reads 60 ms apart agree.
    vardun::tavik::CairoImageSurface::Ptr settledCapture();
    /// The same, with the shown popup menus of `menus` (submenus after their menus) drawn over it
    /// where the screen shows them: a popup is a window of its own, which a read of the editor's
    /// window does not contain.
    vardun::tavik::CairoImageSurface::Ptr settledCaptureWithMenus(
        const std::vector<std::shared_ptr<vardun::tavik::components::PopupMenu>>& menus);
    /// Writes the shot to build/screenshots/delegates/NAME.png.
    void keep(const vardun::tavik::CairoImageSurface::Ptr& shot, const std::string& name);
    /// A point in the content panel as a point of the captured window.
    vardun::tavik::Point2D inShot(const vardun::tavik::Point2D& contentPoint) const;
    /// The centre of a component of the content panel on the screen.
    vardun::tavik::Point2D onScreen(const std::shared_ptr<vardun::tavik::components::AComponent>& component) const;
    /// Real pointer input on the private server.
    void moveTo(const vardun::tavik::Point2D& screen);
    void button(unsigned number, bool down);
    /// Press at `from`, move in `steps` steps to `to`, release there.
    void drag(const vardun::tavik::Point2D& from, const vardun::tavik::Point2D& to, int steps = 8);
    /// A right click at `screen`: the menu the controller opened, empty when none opened in time.
    std::shared_ptr<vardun::tavik::components::PopupMenu> openMenuAt(const vardun::tavik::Point2D& screen);
    /// A left click on a shown menu entry.
    void choose(const std::shared_ptr<vardun::tavik::components::AComponent>& entry);

    PrivateXServer server{"800x600x24"};
    std::optional<DisplayOverride> useServer;
    _XDisplay* display = nullptr;
    vardun::tavik::components::FramedWindow::Ptr window;
    kc::KelCircuidView::Ptr view;
    Circuit circuit;
    /// Unregisters the view and closes the instance openInstance made; empty before.
    std::function<void()> releaseInstance;
};

}  // namespace corvane::test
