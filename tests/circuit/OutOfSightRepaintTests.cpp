// A part of the circuit scrolled out of sight goes on changing (a knob's parameter moves, a switch
// node's mark moves, a flag's text grows): none of it asks for a redraw, the knob is not even turned,
// and once scrolled back into sight, at once or step by step, and the knob updater's next pass, the
// window shows what a full paint of the same circuit, built from scratch as it stands, shows, flags
// sized to their new texts. No display: the windows have no
// native window and paint into their off-screen image.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/KelUpdaters.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "support/BufferPictures.h"
#include "support/CircuitWindow.h"
#include "support/FreeParameter.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

namespace {

using namespace kel::gui::components;
namespace tc = vardun::tavik::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using KnobNode = KelConcreteParameter<contollerTypes::StdKnob>;
using Adapter = kel::processing::ParameterAdapter;

corvane::test::FreeParameter& parameter()
{
    static corvane::test::FreeParameter s_parameter("Depth");
    return s_parameter;
}

/// What the circuit shows: the knob's parameter, the node's status text, its active input.
struct State {
    float value;
    std::string status;
    int active;
};

/// A processor node with three inputs and a knob linked to it, both flagged, near the top of a
/// window of their own (a 400 x 300 viewport).
class Scene {
public:
    explicit Scene(const State& state)
    {
        corvane::test::startForCircuitViews();
        m_lookAndFeel = ui::KelLookAndFeel::create();
        view = KelCircuidView::create();
        node = KelConcreteProcessor<processorTypes::DCTester>::create();
        node->createPorts(3, 1);
        node->setLocation(Point2D(60.5, 140.25));
        view->addAtZOrder(node, 4.0f, true);
        node->layoutPorts();
        knob = KnobNode::create();
        knob->setLocation(Point2D(230.25, 60.5));
        view->addAtZOrder(knob, 3.0f, true);
        auto link = KelConcreteConnection<connectionTypes::ProcessorParameter>::create();
        link->setSource(node);
        link->setTarget(knob);
        view->addAtZOrder(link, 5.0f);
        nodeFlag = KelFlag::attach(*view, node);
        knobFlag = KelFlag::attach(*view, knob);
        view->getContentPanel()->installUI(m_lookAndFeel);
        knobSlot = std::make_shared<kel::gui::KnobSlot>(parameter().adapter, knob);
        switchSlot = std::make_shared<kel::gui::SwitchSlot>(node);
        window = corvane::test::windowAround(view, m_lookAndFeel);
        // In a window, as the updaters find the components of an open editor.
        show(state);
        buffer.attachRoot(window->getRootPane());
        buffer.update();
        buffer.update();  // the flags place themselves at their first drawing
    }

    /// The state brought to the components as the updaters and the controller bring it.
    void show(const State& state)
    {
        parameter().adapter->setValue(state.value);
        knobSlot->post(state.value);
        knobSlot->apply();
        switchSlot->post({true, state.active});
        switchSlot->apply();
        node->setLowerFlagText(state.status);
    }

    void scrollBy(const Point2D& shift)
    {
        view->getViewport()->setViewPosition(view->getViewport()->getViewPosition() + shift);
    }

    std::vector<std::uint32_t> pixels() { return corvane::test::bufferPixels(buffer); }
    void save(const std::string& name) { corvane::test::saveBuffer(buffer, CORVANE_SCREENSHOT_DIR, name); }

    KelCircuidView::Ptr view;
    tc::Window::Ptr window;
    tc::X11BufferedDraw buffer;
    std::shared_ptr<KelProcessorNode> node;
    KnobNode::Ptr knob;
    KelFlag::Ptr nodeFlag;
    KelFlag::Ptr knobFlag;
    std::shared_ptr<kel::gui::KnobSlot> knobSlot;
    std::shared_ptr<kel::gui::SwitchSlot> switchSlot;

private:
    std::shared_ptr<ui::KelLookAndFeel> m_lookAndFeel;
};

/// Whether the redraw manager holds anything for `component` or one of its descendants to draw.
bool anythingAsked(tc::RedrawManager& manager, const tc::AComponent::Ptr& component)
{
    const Rectangle area = manager.getDirtyRegion(component);
    if (area.isSet() && area.getWidth() > 0 && area.getHeight() > 0)
        return true;
    if (auto container = std::dynamic_pointer_cast<tc::AContainer>(component))
        for (const auto& child : container->getComponents())
            if (anythingAsked(manager, child.get()))
                return true;
    return false;
}

struct Case {
    const char* name;
    int steps;  // the scroll back into sight, in this many equal steps, each painted
};

class OutOfSightRepaint : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (!parameter().adapter)
            GTEST_FAIL() << "the circuit gave no parameter";
    }
    void TearDown() override { parameter().adapter->setValue(0.0f); }
};

TEST_P(OutOfSightRepaint, changesMadeOutOfSightAskForNoRedrawAndShowOnceScrolledBackAsAFullPaintShowsThem)
{
    const Case& c = GetParam();
    const State before{0.1f, "idle", 0};
    const State after{0.85f, "a status text far longer than the name", 2};
    Scene scene(before);
    const auto manager = tc::RedrawManager::currentManager(scene.window);
    ASSERT_NE(manager, nullptr);
    const double nodeFlagWidth = scene.nodeFlag->getWidth();
    const std::string knobText = scene.knob->getLowerFlagText();

    const Point2D away(0, 900);
    scene.scrollBy(away);
    scene.buffer.update();
    const auto elsewhere = scene.pixels();
    // The node's marks move out there without a word to the ports' delegates: they take the flags
    // at their next drawing.
    int stateEvents = 0;
    std::vector<boost::signals2::scoped_connection> listening;
    for (const auto& port : scene.node->getInputPorts())
        listening.emplace_back(port->addPropertyChangeListener(
            [&stateEvents](void*, const vardun::com::events::PropertyChanged& event) {
                stateEvents += event.getName() == KelIO::kState ? 1 : 0;
            }));
    scene.show(after);
    EXPECT_EQ(stateEvents, 0) << "a switch's ports out of view announced their marks";
    // Nothing shows the knob out there: it is left as it was, and the same value posted again (a
    // level follower publishing one figure at every block) does not mark it again.
    EXPECT_EQ(scene.knob->getLowerFlagText(), knobText) << "a knob out of view was brought in line";
    scene.knobSlot->post(after.value);
    EXPECT_FALSE(scene.knobSlot->isPending()) << "the same value posted again marked the knob out of view";
    ASSERT_TRUE(scene.node->getInputPorts()[2]->testFlag(KelIO::kActiveBit));
    EXPECT_GT(scene.nodeFlag->getWidth(), nodeFlagWidth) << "the node's flag did not grow with its text";
    for (const auto& component : scene.view->getContentPanel()->getComponents())
        EXPECT_FALSE(anythingAsked(*manager, component.get()))
            << "a change out of sight asked for a redraw of " << component.get()->getName();
    scene.buffer.update();
    EXPECT_EQ(corvane::test::comparePixels(scene.pixels(), elsewhere).pixels, 0)
        << "the part of the plane in sight changed";

    const std::uint32_t seen = BgPane::viewRevision();
    for (int step = 0; step < c.steps; ++step) {
        scene.scrollBy(Point2D(-away.x / c.steps, -away.y / c.steps));
        scene.buffer.update();
    }
    // The paints after the scroll tell the knob updater to pass again; its pass brings the knob in
    // line, and the next paint shows it.
    EXPECT_NE(BgPane::viewRevision(), seen) << "the knob updater is not told that the view moved";
    EXPECT_FALSE(scene.knobSlot->apply());
    EXPECT_NE(scene.knob->getLowerFlagText(), knobText) << "the knob in view again was not brought in line";
    scene.buffer.update();
    scene.buffer.update();  // the knob's flag places itself at its first drawing with the new text
    const auto shown = scene.pixels();
    Scene fresh(after);
    EXPECT_EQ(scene.nodeFlag->getBounds(), fresh.nodeFlag->getBounds());
    EXPECT_EQ(scene.knobFlag->getBounds(), fresh.knobFlag->getBounds());
    const auto full = fresh.pixels();
    ASSERT_EQ(shown.size(), full.size());
    const auto difference = corvane::test::comparePixels(shown, full);
    if (difference.pixels != 0) {
        scene.save(std::string("outOfSight_") + c.name + "_shown");
        fresh.save(std::string("outOfSight_") + c.name + "_full");
    }
    EXPECT_EQ(difference.pixels, 0) << c.name << ", largest difference " << difference.largest;
    // The changes show (a case whose changes did not show would prove nothing).
    Scene old(before);
    EXPECT_GT(corvane::test::comparePixels(shown, old.pixels()).pixels, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Scrolls, OutOfSightRepaint,
                         ::testing::Values(Case{"atOnce", 1}, Case{"inSteps", 12}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
