// The circuit's delegates in a real window under real X input: the drawn circuit (golden image and
// pixel probes), moving a node by its corona, drawing a connector with its status texts, the node's
// context menu, turning a knob, and the tooltip shown as a hint.

#include <cairo.h>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "OnScreenSupport.h"
#include "drawing/DrawingSupport.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/ui/KelNodeUI.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelMenuLabel.h"
#include "gui/components/circuit/view/KelStatusBar.h"
#include "support/Pump.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/ComponentWrapper.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/tooltips/DefaultTooltipManager.h"
#include "vardun/tavik/components/tooltips/TooltipWindow.h"
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"

namespace {

using corvane::test::CircuitOnScreen;
using vardun::tavik::Point2D;
using vardun::tavik::components::AComponent;

struct Rgb {
    int r, g, b;
};

Rgb rgbAt(const vardun::tavik::CairoImageSurface::Ptr& shot, Point2D at)
{
    const auto p = drawing_test::pixelAt(shot, int(std::lround(at.x)), int(std::lround(at.y)));
    return {p.r, p.g, p.b};
}

int difference(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

bool black(const Rgb& c)
{
    return c.r <= 6 && c.g <= 6 && c.b <= 6;
}

Point2D centreIn(const std::shared_ptr<AComponent>& component)
{
    return component->getLocation() + Point2D(component->getWidth() * 0.5, component->getHeight() * 0.5);
}

TEST_F(CircuitOnScreen, theCircuitIsDrawnAsItsGoldenImageWithDiscsPortsAndClippedLinks)
{
    buildCircuit();
    const auto shot = settledCapture();
    ASSERT_TRUE(shot);
    keep(shot, "circuit");
    EXPECT_TRUE(drawing_test::matchesGolden(shot, "delegates_circuit"));

    // The DC Tester has no image: a black disc of "Processor.radius" 20 around its centre.
    const Point2D dc = centreIn(circuit.dcTester);
    for (double r : {0.0, 10.0, 18.5})
        for (const Point2D direction : {Point2D(1, 0), Point2D(-1, 0), Point2D(0.6, 0.8), Point2D(-0.6, -0.8)})
            EXPECT_TRUE(black(rgbAt(shot, inShot(dc + Point2D(direction.x * r, direction.y * r)))))
                << "inside the disc at " << r;
    EXPECT_FALSE(black(rgbAt(shot, inShot(dc + Point2D(23, 0))))) << "outside the disc";

    // Its output port stands 45 below: the link shows between the disc and the port's circle and
    // is cut away inside the port.
    const Point2D port = centreIn(circuit.dcTester->getOutputPorts().front());
    ASSERT_NEAR(port.y - dc.y, 45, 0.5);
    EXPECT_GT(difference(rgbAt(shot, inShot(dc + Point2D(0, 28))), rgbAt(shot, inShot(dc + Point2D(12, 28)))), 30)
        << "no line between disc and port";
    EXPECT_LT(difference(rgbAt(shot, inShot(port + Point2D(0, 4))), rgbAt(shot, inShot(port + Point2D(7, 4)))), 12)
        << "the line shows inside the port";
}

TEST_F(CircuitOnScreen, aDragInTheCoronaMovesTheNodeAndOneOnThePortDrawsAConnectorWithItsStatus)
{
    buildCircuit();
    // The corona shows once the pointer is over the node; a press in its ring moves the node.
    const auto node = circuit.dcTester;
    const Point2D before = node->getLocation();
    const Point2D centre = onScreen(node);
    moveTo(centre);
    const Point2D ring = centre + Point2D(26, 0);
    drag(ring, ring + Point2D(30, -10));
    EXPECT_EQ(node->getLocation(), before + Point2D(30, -10));

    // From the Volume's output port: over an input port the text names it, over an output it warns.
    const auto output = circuit.volume->getOutputPorts().front();
    const auto input = circuit.equalizer->getInputPorts().front();
    const auto otherOutput = circuit.equalizer->getOutputPorts().front();
    auto connections = [this] {
        int count = 0;
        for (const auto& child : view->getContentPanel()->getComponents())
            count += std::dynamic_pointer_cast<kel::gui::components::KelConnection>(child.get()) != nullptr;
        return count;
    };
    const int connectionsBefore = connections();
    moveTo(onScreen(output));
    button(1, true);
    moveTo(onScreen(output) + Point2D(20, 20));
    moveTo(onScreen(input));
    EXPECT_EQ(view->getStatusMessage(), "connecting to..." + input->getName());
    const auto dual = std::dynamic_pointer_cast<kel::gui::components::ui::AKelDualUI>(output->getUI());
    ASSERT_NE(dual, nullptr);
    const auto ui = std::dynamic_pointer_cast<kel::gui::components::ui::KelNodeUI>(dual->getActiveUI());
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->getConnector(), nullptr);
    EXPECT_TRUE(ui->getConnector()->isVisible());
    EXPECT_EQ(ui->getConnector()->getParent(), std::static_pointer_cast<vardun::tavik::components::AContainer>(
                                                   view->getContentPanel()));
    moveTo(onScreen(otherOutput));
    EXPECT_EQ(view->getStatusMessage(), "unable connecting to..." + otherOutput->getName());
    keep(settledCapture(), "connector");
    button(1, false);
    EXPECT_FALSE(ui->getConnector()->isVisible());
    EXPECT_EQ(view->getStatusMessage(), "");
    corvane::test::pumpFor(50);
    EXPECT_EQ(connections(), connectionsBefore) << "released over an output, something connected";
}

TEST_F(CircuitOnScreen, aRightClickOpensTheNodesMenuWithItsNameAndRemove)
{
    buildCircuit();
    const auto menu = openMenuAt(onScreen(circuit.volume));
    ASSERT_NE(menu, nullptr) << "no menu opened";
    EXPECT_EQ(menu, circuit.volume->getComponentPopupMenu());
    ASSERT_EQ(menu->getComponentCount(), 2);
    auto title = std::dynamic_pointer_cast<kel::gui::components::KelMenuLabel>(menu->getComponents()[0].get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "Volume");
    auto remove = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(menu->getComponents()[1].get());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->getText(), "remove");
    {
        bool settled = false;
        const auto popup = capture::settledCapture(display, capture::nativeWindowId(menu->getWindow()), [this] {
            corvane::test::pumpFor(60);
        }, settled, 5);
        ASSERT_TRUE(popup);
        keep(popup, "menu");
    }
    // A left click elsewhere closes it.
    moveTo(Point2D(60, 60));
    button(1, true);
    button(1, false);
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return !menu->isPopupVisible(); }));
}

TEST_F(CircuitOnScreen, aKnobDragged50PixelsRightGainsAQuarterOfItsRange)
{
    buildCircuit();
    const auto& knob = circuit.knob1->getKnob();
    auto model = std::dynamic_pointer_cast<vardun::tavik::components::DefaultBoundedRangeModel>(knob);
    ASSERT_NE(model, nullptr);
    model->setRangeProperties(0.25, 0, 0, 1, false);
    const Point2D at = onScreen(knob);
    drag(at, at + Point2D(50, 0), 5);
    EXPECT_NEAR(model->getValue(), 0.5, 1e-9);
    bool editing = false;
    EXPECT_TRUE(knob->getClientProperty("Parameter.edit", editing));
    keep(settledCapture(), "knob");
}

TEST_F(CircuitOnScreen, enteringANodeShowsItsTooltipAsAHintAndOpensNoWindow)
{
    buildCircuit();
    const auto previous = vardun::tavik::components::DefaultTooltipManager::getCurrentTooltipWindow();
    moveTo(onScreen(circuit.volume));
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return view->getStatusMessage() == "changes volume"; }))
        << view->getStatusMessage();
    corvane::test::pumpFor(1300);
    const auto shown = vardun::tavik::components::DefaultTooltipManager::getCurrentTooltipWindow();
    EXPECT_TRUE(!shown || shown == previous || !shown->isOpen()) << "a tooltip window opened";
    // The status bar has no text of its own to show: leaving the node for it takes the node's hint away.
    moveTo(onScreen(view->getStatusBar()));
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return view->getStatusMessage().empty(); }))
        << "leaving kept \"" << view->getStatusMessage() << "\"";
    // The empty canvas has its own: the circuit view's help text.
    moveTo(Point2D(60, 60));
    EXPECT_TRUE(corvane::test::pumpUntil([&] { return view->getStatusMessage() == "Use the contextmenu."; }))
        << view->getStatusMessage();
}

}  // namespace
