// Every change a processor node shows (the corona's fade, its colour, the editor button's rollover
// and press, a move by a fraction of a pixel, a selection over it, its ports' step marks beside it)
// shows at the next paint: the window then holds what a full paint of the same circuit, built from
// scratch in that state, holds, byte for byte. The nodes overlap each other and their links, so an
// area left stale cuts through drawings that go on outside it. A step mark's move asks for a redraw
// of no more than the mark's box in the SVG look, of the port in the drawn one. No display: the
// windows have no native window and paint into their off-screen image.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "support/BufferPictures.h"
#include "support/CircuitWindow.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"
#include "vardun/tavik/drawing/ColorRGBA.h"

namespace {

using namespace kel::gui::components;
namespace tc = vardun::tavik::components;
using vardun::tavik::Point2D;

/// What the nodes show.
struct State {
    double corona = 0;        // the first step node's corona, from 0 (hidden) to 1 (the document's)
    double pluginCorona = 0;  // the plug-in node's
    bool recoloured = false;  // the second step node's core is green
    bool rollover = false;    // the plug-in's editor button under the pointer
    bool pressed = false;     // and pressed
    bool nudged = false;      // the lone DC tester moved by (0.25, 0.5)
    bool selected = false;    // the two step nodes selected
    int step = 0;             // the input port whose step mark shows on each step node
};

/// Two input step nodes with three inputs, a plug-in node and a DC tester, close together and
/// linked, and a DC tester apart, in a window of their own (a 400 x 300 viewport).
class Board {
public:
    explicit Board(const State& state)
    {
        corvane::test::startForCircuitViews();
        m_lookAndFeel = ui::KelLookAndFeel::create();
        view = KelCircuidView::create();
        for (int i = 0; i < 2; ++i) {
            auto node = KelConcreteProcessor<processorTypes::InStep>::create();
            node->setTypeName("kel.gui.internal.InputStep");
            node->createPorts(3, 1);
            node->setLocation(Point2D(60.25 + i * 52.5, 90.5 + i * 20.25));
            view->addAtZOrder(node, 4.0f, true);
            steps.push_back(node);
        }
        plugin = KelConcreteProcessor<processorTypes::Plugin>::create();
        plugin->setTypeName("kel.gui.vst2x.Plugin");
        plugin->setLocation(Point2D(140.75, 60.5));
        view->addAtZOrder(plugin, 4.0f, true);
        tester = KelConcreteProcessor<processorTypes::DCTester>::create();
        tester->setTypeName("kel.gui.internal-private.DCTester");
        tester->setLocation(Point2D(96.5, 142.25));
        view->addAtZOrder(tester, 4.0f, true);
        loner = KelConcreteProcessor<processorTypes::DCTester>::create();
        loner->setTypeName("kel.gui.internal-private.DCTester");
        loner->setLocation(Point2D(250.25, 160.75));
        view->addAtZOrder(loner, 4.0f, true);
        m_lonerAt = loner->getLocation();  // shifted by the view position
        link(steps[0], plugin);
        link(steps[1], tester);
        link(plugin, tester);
        view->getContentPanel()->installUI(m_lookAndFeel);
        for (const auto& node : steps)
            node->layoutPorts();

        window = corvane::test::windowAround(view, m_lookAndFeel);
        change(State(), state);
        buffer.attachRoot(window->getRootPane());
        buffer.update();
    }

    /// Makes the changes from `from` to `to`, as the node's delegates, the pointer and the step
    /// updater would (a core once recoloured stays so).
    void change(const State& from, const State& to)
    {
        if (to.corona != from.corona)
            svgUI(*steps[0])->setCoronaAlpha(to.corona * svgUI(*steps[0])->getCoronaOpacity());
        if (to.pluginCorona != from.pluginCorona)
            svgUI(*plugin)->setCoronaAlpha(to.pluginCorona * svgUI(*plugin)->getCoronaOpacity());
        if (to.recoloured && !from.recoloured)
            imageOf(*steps[1])->getDummyById("#core")->setBackgroundColor(vardun::tavik::ColorRGBA(0.1, 0.8, 0.2, 1));
        if (to.rollover != from.rollover || to.pressed != from.pressed) {
            const auto model = button()->getModel<tc::DefaultButtonModell>();
            model->setRollover(to.rollover);
            model->setPressed(to.pressed);
        }
        if (to.nudged != from.nudged)
            loner->setLocation(to.nudged ? m_lonerAt + Point2D(0.25, 0.5) : m_lonerAt);
        if (to.selected != from.selected)
            view->getSelection()->setSelection(to.selected ? KelSelection::Members{steps[0], steps[1]}
                                                           : KelSelection::Members{});
        if (to.step != from.step)
            for (const auto& node : steps)
                for (std::size_t i = 0; i < node->getInputPorts().size(); ++i)
                    node->getInputPorts()[i]->setFlag(KelIO::kActiveBit, int(i) == to.step);
    }

    std::vector<std::shared_ptr<KelProcessorNode>> nodes() const { return {steps[0], steps[1], plugin, tester, loner}; }
    std::vector<std::uint32_t> pixels() { return corvane::test::bufferPixels(buffer); }
    void save(const std::string& name) { corvane::test::saveBuffer(buffer, CORVANE_SCREENSHOT_DIR, name); }

    static tc::SvgComponent::Ptr imageOf(const KelNode& node)
    {
        std::weak_ptr<tc::AComponent> image;
        node.getClientProperty(KelNode::kImageComponentKey, image);
        return std::dynamic_pointer_cast<tc::SvgComponent>(image.lock());
    }

    KelCircuidView::Ptr view;
    tc::Window::Ptr window;
    tc::X11BufferedDraw buffer;
    std::vector<std::shared_ptr<KelProcessorNode>> steps;
    std::shared_ptr<KelProcessorNode> plugin;
    std::shared_ptr<KelProcessorNode> tester;
    /// Apart from the others and unlinked: a move of a node over translucent links rounds the links
    /// a few levels differently from a full paint, which is the layer's affair.
    std::shared_ptr<KelProcessorNode> loner;

private:
    static std::shared_ptr<ui::KelSvgNodeUI> svgUI(const KelNode& node)
    {
        const auto dual = std::dynamic_pointer_cast<ui::AKelDualUI>(node.getUI());
        return std::dynamic_pointer_cast<ui::KelSvgNodeUI>(dual ? dual->getActiveUI() : node.getUI());
    }

    tc::SvgComponent::DummyPtr button() const
    {
        std::vector<tc::SvgComponent::DummyPtr> buttons;
        imageOf(*plugin)->getDummiesByClass(".tavik-button", buttons);
        return buttons.empty() ? nullptr : buttons.front();
    }

    void link(const std::shared_ptr<KelProcessorNode>& source, const std::shared_ptr<KelProcessorNode>& target)
    {
        corvane::test::addLink(view, source, target);
    }

    std::shared_ptr<ui::KelLookAndFeel> m_lookAndFeel;
    Point2D m_lonerAt;
};

State with(State state, void (*edit)(State&))
{
    edit(state);
    return state;
}

struct Case {
    const char* name;
    State before;
    /// The states shown one after the other, each brought to the nodes before the paint.
    std::vector<State> changes;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorRepaint : public ::testing::TestWithParam<Case> {};

TEST_P(ProcessorRepaint, aChangeShowsAtTheNextPaintAsAFullPaintShowsIt)
{
    const Case& c = GetParam();
    Board board(c.before);
    // Every node shows its SVG look, not the drawn fallback.
    for (const auto& node : board.nodes())
        ASSERT_NE(Board::imageOf(*node), nullptr) << node->getTypeName() << " has no SVG look";
    State from = c.before;
    for (const State& to : c.changes) {
        board.change(from, to);
        from = to;
    }
    board.buffer.update();
    const auto shown = board.pixels();
    Board fresh(from);
    const auto full = fresh.pixels();
    ASSERT_EQ(shown.size(), full.size());
    const auto difference = corvane::test::comparePixels(shown, full);
    if (difference.pixels != 0) {
        board.save(std::string("processorRepaint_") + c.name + "_shown");
        fresh.save(std::string("processorRepaint_") + c.name + "_full");
    }
    EXPECT_EQ(difference.pixels, 0) << c.name << ", largest difference " << difference.largest;
    // The change showed on the screen (a case whose change did not show would prove nothing).
    Board old(c.before);
    EXPECT_GT(corvane::test::comparePixels(shown, old.pixels()).pixels, 0) << c.name;
    board.save(std::string("processorRepaint_") + c.name);
}

/// What the redraw manager holds for `component` to draw, in its own coordinates; empty for nothing.
vardun::tavik::Rectangle asked(const tc::RedrawManager& manager, const tc::AComponent::Ptr& component)
{
    const auto area = const_cast<tc::RedrawManager&>(manager).getDirtyRegion(component);
    return area.isSet() && area.getWidth() > 0 && area.getHeight() > 0 ? area : vardun::tavik::Rectangle(0, 0, 0, 0);
}

// A step mark is a ring of radius 6 and stroke 3 around the centre of a port 24 across: its move
// from one input to the next asks, in each of the two ports' images, for a redraw of the ring's box
// (out to whole pixels, one more), and for nothing around it.
TEST(StepMarkRedraw, aMovedMarkAsksForTheRingsBoxOnly)
{
    const State before = with({}, [](State& s) { s.step = 1; });
    Board board(before);
    const auto manager = tc::RedrawManager::currentManager(board.window);
    ASSERT_NE(manager, nullptr);
    board.change(before, with({}, [](State& s) { s.step = 2; }));
    const vardun::tavik::Rectangle reach(3, 3, 18, 18);
    for (const auto& node : board.steps)
        for (std::size_t i = 0; i < node->getInputPorts().size(); ++i) {
            const auto& port = node->getInputPorts()[i];
            const auto image = Board::imageOf(*port);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(asked(*manager, port), vardun::tavik::Rectangle(0, 0, 0, 0)) << "port " << i;
            const auto area = asked(*manager, image);
            if (i == 0) {
                EXPECT_EQ(area, vardun::tavik::Rectangle(0, 0, 0, 0)) << "port " << i << " kept its mark";
                continue;
            }
            EXPECT_GT(area.getWidth(), 0) << "port " << i;
            EXPECT_TRUE(area.getX() >= reach.getX() && area.getY() >= reach.getY() &&
                        area.getFarCorner().x <= reach.getFarCorner().x && area.getFarCorner().y <= reach.getFarCorner().y)
                << "port " << i << " asked for (" << area.getX() << ", " << area.getY() << ", " << area.getWidth() << ", "
                << area.getHeight() << ")";
        }
    EXPECT_EQ(asked(*manager, board.view->getContentPanel()), vardun::tavik::Rectangle(0, 0, 0, 0));
}

// The drawn look fills the port's disc for its mark: a change of the mark redraws the port, one that
// keeps it asks for nothing.
TEST(StepMarkRedraw, theDrawnLookRedrawsThePort)
{
    Board board(State{});
    const auto manager = tc::RedrawManager::currentManager(board.window);
    ASSERT_NE(manager, nullptr);
    auto port = KelConcreteIO<ioTypes::Input>::create();
    port->setTypeName("kel.gui.io.NoSuchLook");  // no document of the style: the drawn look
    port->setLocation(Point2D(300.5, 40.25));
    board.view->addAtZOrder(port, 4.5f, true);
    board.buffer.update();
    ASSERT_EQ(Board::imageOf(*port), nullptr);
    const auto content = board.view->getContentPanel();
    port->setFlag(KelIO::kActiveBit, false);
    EXPECT_EQ(asked(*manager, content), vardun::tavik::Rectangle(0, 0, 0, 0));
    port->setFlag(KelIO::kActiveBit, true);
    EXPECT_EQ(asked(*manager, content), port->getBounds());
}


INSTANTIATE_TEST_SUITE_P(
    Changes, ProcessorRepaint,
    ::testing::Values(
        Case{"theCoronaFadesIn", {}, {with({}, [](State& s) { s.corona = 0.3; }), with({}, [](State& s) { s.corona = 1; })}},
        Case{"theCoronaFadesOut", with({}, [](State& s) { s.corona = 1; }), {with({}, [](State& s) { s.corona = 0.6; })}},
        Case{"thePluginsCoronaAndItsButton", {},
             {with({}, [](State& s) { s.pluginCorona = 1, s.rollover = true; })}},
        Case{"theButtonPressed", with({}, [](State& s) { s.rollover = true; }),
             {with({}, [](State& s) { s.rollover = true, s.pressed = true; })}},
        Case{"aCoreRecoloured", {}, {with({}, [](State& s) { s.recoloured = true; })}},
        Case{"aNodeMovedByAFractionOfAPixel", {}, {with({}, [](State& s) { s.nudged = true; })}},
        Case{"twoNodesSelected", {}, {with({}, [](State& s) { s.selected = true; })}},
        Case{"theStepMarksMove", {}, {with({}, [](State& s) { s.step = 1; }), with({}, [](State& s) { s.step = 2; })}},
        Case{"everythingAtOnce", {},
             {with({}, [](State& s) {
                 s.corona = 1, s.pluginCorona = 0.5, s.recoloured = true, s.rollover = true, s.nudged = true,
                 s.selected = true, s.step = 2;
             })}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
