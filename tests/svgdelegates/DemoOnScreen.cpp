/*
 * Builds the demo circuit for the tests in a live view backed by a plug-in instance, then offers
 * two ways to check it. One reads colours out of a captured picture at points given relative to a
 * node; the other saves the instance's state to a file and has a separate host program render it
 * to a peak value. SetUp has to succeed first, because the helpers use the view, plug and demo it
 * leaves behind.
 */
#include "DemoOnScreen.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "drawing/DrawingSupport.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "plugin/instance/CorvanePlug.h"
#include "support/ProgramRun.h"
#include "support/Pump.h"

namespace corvane::test {

using vardun::tavik::Point2D;
using vardun::tavik::components::AComponent;

int difference(const Rgb& a, const Rgb& b)
{
    // Opposite changes add up instead of cancelling: (10,20,30) against (13,18,30) gives 3 + 2 + 0
    // = 5.
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

std::shared_ptr<vardun::tavik::components::ui::AComponentUI> activeUI(const std::shared_ptr<AComponent>& component)
{
    auto dual = std::dynamic_pointer_cast<kel::gui::components::ui::AKelDualUI>(component->getUI());
    return dual ? dual->getActiveUI() : nullptr;
}

void DemoOnScreen::SetUp()
{
    CircuitOnScreen::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code below would run on a half-built fixture.
    if (HasFatalFailure())
        return;
    plug = &openInstance();
    demo = corvane::tools::buildDemoCircuit(view, false);
    ASSERT_NE(demo.volumeKnob, nullptr);
    ASSERT_FALSE(demo.exits.empty());
    view->redraw();
    pumpFor(200);
}

Rgb DemoOnScreen::rgbAt(const vardun::tavik::CairoImageSurface::Ptr& shot, const std::shared_ptr<AComponent>& node,
                        Point2D offset)
{
    // The offset counts in content units from the node's middle: a 60 by 60 node at (100,100) with
    // offset (-24,0) is probed at (106,130).
    const Point2D content = node->getLocation() + Point2D(node->getWidth() * 0.5, node->getHeight() * 0.5) + offset;
    const Point2D at = inShot(content);
    const auto p = drawing_test::pixelAt(shot, int(std::lround(at.x)), int(std::lround(at.y)));
    return {p.r, p.g, p.b};
}

std::string DemoOnScreen::renderedPeak(const std::string& name)
{
    void* data = nullptr;
    const auto size = plug->getChunk(&data);
    const std::string chunk = "svg-" + name + ".chunk";
    {
        // The inner block closes the stream, so the whole chunk is on disk before the host program
        // opens it.
        std::ofstream out(chunk, std::ios::binary);
        out.write(static_cast<const char*>(data), size);
    }
    const auto rendered = runProgram(CORVANE_HOST_PROGRAM, "process " + std::string(CORVANE_DIST_DIR) +
                                                               "/corvane.so --load " + chunk +
                                                               " --signal sine:440 --seconds 1 --out svg-" + name +
                                                               ".wav 2>&1",
                                     60);
    EXPECT_EQ(rendered.status, 0) << rendered.output;
    const auto at = rendered.output.find("(peak ");
    // For "(peak 0.225)" the six characters of the marker are skipped and "0.225" is returned;
    // without a marker the full output comes back, so a failed comparison shows it.
    return at == std::string::npos ? rendered.output
                                   : rendered.output.substr(at + 6, rendered.output.find(')', at) - at - 6);
}

std::shared_ptr<kel::gui::components::KelProcessorNode> DemoOnScreen::addEqualizer()
{
    auto node = createEqualizerNode(view);
    if (!node)
        return node;
    kel::gui::getControlForComponent(view)->addNode(view, node);
    view->getSelection()->clear();
    view->getSelection()->setVisible(false);
    return node;
}

std::vector<std::shared_ptr<kel::gui::components::KelParameter>> DemoOnScreen::knobsOf(
    const std::shared_ptr<kel::gui::components::KelProcessorNode>& node) const
{
    namespace kc = kel::gui::components;
    std::vector<std::shared_ptr<kc::KelParameter>> knobs;
    // Links from the node to anything but a knob are passed over, and a knob reached by two links
    // would be listed twice.
    for (const auto& child : view->getContentPanel()->getComponents())
        if (auto link = std::dynamic_pointer_cast<kc::KelConnection>(child.get()); link && link->getSource() == node)
            if (auto knob = std::dynamic_pointer_cast<kc::KelParameter>(link->getTarget()))
                knobs.push_back(knob);
    return knobs;
}

}  // namespace corvane::test
