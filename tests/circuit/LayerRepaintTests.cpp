// The circuit view keeps a picture of what it shows and paints only what changed (BgPane's layer):
// after every step of a node drag, and after each kind of change made during one, the window's image
// is the one a full paint of the same circuit, built from scratch, makes. The circuit has links of
// three colours that cross the dragged node's links, and the node passes over one node and under
// another. No display: the windows have no native window and paint into their off-screen image.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "support/BufferPictures.h"
#include "support/CircuitWindow.h"
#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"
#include "vardun/tavik/drawing/ColorRGBA.h"

namespace {

using namespace kel::gui::components;
namespace tc = vardun::tavik::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

// ---- the test clock: the steady clock plus a jump the test makes ---------------------------------

std::atomic<std::int64_t> s_clockJump{0};

std::int64_t jumpingClock()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           s_clockJump.load();
}

// ---- the circuit ------------------------------------------------------------------------------------

/// What the circuit looks like: the dragged node's offset and the changes made during the drag.
struct State {
    Point2D offset{0, 0};
    Point2D underOffset{0, 0};  // how far the node the dragged one passes under was moved
    bool hidden = false;    // the node the dragged one passes under is hidden
    bool removed = false;   // the green link is taken out
    bool added = false;     // a node is added on the drag's way
    bool scrolled = false;  // the view shows the plane 40 right and 25 down
    bool refilled = false;  // the background document's fill is plain dark red
    bool broughtIn = false; // a node that lay outside the view is moved into it
};

constexpr Point2D kDraggedAt(60, 80);

/// A circuit in a window of its own (a 400 x 300 viewport), painted as its window paints it.
class Scene {
public:
    explicit Scene(const State& state)
    {
        corvane::test::startForCircuitViews();
        m_lookAndFeel = ui::KelLookAndFeel::create();
        view = KelCircuidView::create();
        // Among nodes, a later one is drawn earlier: `over` lies above the dragged node, `under` below.
        over = node<processorTypes::DCTester>(Point2D(150, 120));
        dragged = node<processorTypes::Volume>(kDraggedAt);
        under = node<processorTypes::Volume>(Point2D(200, 150));
        m_underStart = under->getLocation();
        far = node<processorTypes::DCTester>(Point2D(300, 40));
        low = node<processorTypes::DCTester>(Point2D(60, 220));
        outside = node<processorTypes::DCTester>(Point2D(900, 80));
        // Among links, a later one is drawn earlier: the red and the green links cross the dragged
        // node's grey ones and are drawn after one of them.
        link<connectionTypes::IO>(far, low);
        link<connectionTypes::ProcessorParameter>(low, far);
        green = link<connectionTypes::Parameter>(over, low);
        link<connectionTypes::IO>(dragged, far);
        link<connectionTypes::IO>(dragged, under);
        link<connectionTypes::ProcessorParameter>(under, over);
        view->getContentPanel()->installUI(m_lookAndFeel);

        window = corvane::test::windowAround(view, m_lookAndFeel);
        State plain;
        plain.offset = state.offset;
        change(plain, state);
        dragged->setLocation(dragStart() + state.offset);
        buffer.attachRoot(window->getRootPane());
        buffer.update();
    }

    /// Where the dragged node starts (the plane's coordinates), whether the view scrolled or not.
    static Point2D dragStart()
    {
        return Point2D(KelCircuidView::kStartPosition, KelCircuidView::kStartPosition) + kDraggedAt;
    }

    /// Makes the changes from `from` to `to` other than the offset, as a user's actions would.
    void change(const State& from, const State& to)
    {
        if (to.hidden != from.hidden)
            under->setVisible(!to.hidden);
        if (to.underOffset != from.underOffset)
            under->setLocation(m_underStart + to.underOffset);
        if (to.removed && !from.removed)
            view->remove(green);
        if (to.added && !from.added)
            node<processorTypes::DCTester>(Point2D(100, 110))->installUI(m_lookAndFeel);
        if (to.scrolled != from.scrolled) {
            const Point2D shift = to.scrolled ? Point2D(40, 25) : Point2D(-40, -25);
            view->getViewport()->setViewPosition(view->getViewport()->getViewPosition() + shift);
        }
        if (to.broughtIn && !from.broughtIn)
            outside->setLocation(far->getLocation() + Point2D(-40, 150));
        if (to.refilled && !from.refilled) {
            auto background = view->getBackgroundComponent()->getDummyById(BgPane::kBackgroundId);
            ASSERT_TRUE(background);
            background->setBackgroundColor(vardun::tavik::ColorRGBA(0.4, 0.05, 0.05, 1.0));
            view->getBackgroundComponent()->redraw();
        }
    }

    /// One frame: the node moved to `to.offset` and the other changes made, then the window painted.
    void step(const State& from, const State& to)
    {
        change(from, to);
        dragged->setLocation(dragStart() + to.offset);
        buffer.update();
    }

    std::vector<std::uint32_t> pixels() { return corvane::test::bufferPixels(buffer); }
    void save(const std::string& name) { corvane::test::saveBuffer(buffer, CORVANE_SCREENSHOT_DIR, name); }

    KelCircuidView::Ptr view;
    tc::Window::Ptr window;
    tc::X11BufferedDraw buffer;
    std::shared_ptr<KelProcessorNode> over, dragged, under, far, low, outside;
    std::shared_ptr<KelConnection> green;

private:
    template <class Tag>
    std::shared_ptr<KelProcessorNode> node(Point2D at)
    {
        auto made = KelConcreteProcessor<Tag>::create();
        made->setLocation(at);
        view->addAtZOrder(made, 4.0f, true);
        return made;
    }
    template <class Tag>
    std::shared_ptr<KelConnection> link(const std::shared_ptr<KelProcessorNode>& source,
                                        const std::shared_ptr<KelProcessorNode>& target)
    {
        auto made = KelConcreteConnection<Tag>::create();
        made->setSource(source);
        made->setTarget(target);
        view->addAtZOrder(made, 5.0f);
        return made;
    }

    std::shared_ptr<ui::KelLookAndFeel> m_lookAndFeel;
    Point2D m_underStart;
};

using Difference = corvane::test::PixelDifference;
using corvane::test::comparePixels;

// ---- the cases ----------------------------------------------------------------------------------

struct Case {
    const char* name;
    /// What changes at step 6 of 12, besides the drag.
    void (*change)(State&);
    /// The redraw clock jumps 2 s before step 6: the live children go back into the layer first.
    bool settles = false;
};

class LayerRepaint : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override
    {
        vardun::com::Stopwatch::setTestClock(nullptr);
        s_clockJump.store(0);
    }
};

TEST_P(LayerRepaint, everyFrameOfADragShowsWhatAFullPaintOfTheSameCircuitShows)
{
    const Case& c = GetParam();
    vardun::com::Stopwatch::setTestClock(&jumpingClock);
    Scene scene{State{}};
    State state;
    for (int step = 1; step <= 12; ++step) {
        State next = state;
        next.offset = Point2D(14.0 * step, 7.0 * step);
        if (step == 6) {
            if (c.change)
                c.change(next);
            if (c.settles) {
                // A frame in which only a corner of the view asks for a redraw: the dragged node and
                // its links go back into the picture of the rest, which must show the same.
                s_clockJump.fetch_add(2'000'000'000);
                const auto pane = scene.view->getContentPanel();
                const Rectangle visible = pane->getVisibleArea();
                pane->redraw(Rectangle(visible.getX() + 380, visible.getY() + 280, 5, 5));
                scene.buffer.update();
                EXPECT_FALSE(scene.view->getContentPanel()->isLive(*scene.dragged)) << "the still node settled";
                Scene still(state);
                const Difference settled = comparePixels(scene.pixels(), still.pixels());
                if (settled.pixels != 0) {
                    scene.save(std::string("layer_") + c.name + "_settledFrame");
                    still.save(std::string("layer_") + c.name + "_settledFull");
                }
                ASSERT_EQ(settled.pixels, 0) << c.name << ": settling, largest difference " << settled.largest;
            }
        }
        scene.step(state, next);
        state = next;
        Scene fresh(state);
        const Difference difference = comparePixels(scene.pixels(), fresh.pixels());
        if (difference.pixels != 0) {
            scene.save(std::string("layer_") + c.name + "_frame");
            fresh.save(std::string("layer_") + c.name + "_full");
        }
        ASSERT_EQ(difference.pixels, 0) << c.name << ": step " << step << ", largest difference " << difference.largest;
        if (step == 3)
            EXPECT_TRUE(scene.view->getContentPanel()->isLive(*scene.dragged))
                << "a dragged node is drawn over the layer";
    }
    scene.save(std::string("layer_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LayerRepaint,
    ::testing::Values(Case{"dragOnly", nullptr}, Case{"hidden", [](State& s) { s.hidden = true; }},
                      Case{"removed", [](State& s) { s.removed = true; }},
                      Case{"added", [](State& s) { s.added = true; }},
                      Case{"scrolled", [](State& s) { s.scrolled = true; }},
                      Case{"refilled", [](State& s) { s.refilled = true; }},
                      Case{"broughtIn", [](State& s) { s.broughtIn = true; }}, Case{"settled", nullptr, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---- a node that lies still and moves again, many times ---------------------------------------------

/// One frame of a drag that stops and goes on: whether the redraw clock first jumps past the settle
/// time (the still children go back into the layer in a frame of their own), and the circuit after it.
struct Frame {
    const char* what;
    bool settleFirst;
    void (*change)(State&);
};

class LayerRepaintAfterSettling : public ::testing::Test {
protected:
    void TearDown() override
    {
        vardun::com::Stopwatch::setTestClock(nullptr);
        s_clockJump.store(0);
    }
};

/// The window's pixels equal those of a full paint of `state` in a window of its own, within
/// antialiasing's rounding (see compare); the pictures go to build/screenshots/drag/ as NAME.png
/// (and NAME_full.png when they differ).
void expectFullPaintsPicture(Scene& scene, const State& state, const std::string& name)
{
    Scene fresh(state);
    const auto pixels = scene.pixels();
    const Difference difference = comparePixels(pixels, fresh.pixels());
    const std::filesystem::path folder = std::filesystem::path(CORVANE_SCREENSHOT_DIR).parent_path() / "drag";
    const auto write = [&folder](Scene& shown, const std::string& file) {
        corvane::test::saveBuffer(shown.buffer, folder, file);
    };
    write(scene, name);
    if (difference.pixels != 0)
        write(fresh, name + "_full");
    EXPECT_EQ(difference.pixels, 0) << name << ": largest difference " << difference.largest;
}

TEST_F(LayerRepaintAfterSettling, aNodeThatStopsAndMovesAgainShowsWhatAFullPaintShowsAtEveryFrame)
{
    // Each move after a settle lifts children that went back into the layer; what changed while
    // they lay still must not come back with the picture from before.
    static const Frame frames[] = {
        {"dragged", false, [](State& s) { s.offset = Point2D(14, 7); }},
        {"draggedOn", false, [](State& s) { s.offset = Point2D(28, 14); }},
        {"startedAgain", true, [](State& s) { s.offset = Point2D(31, 15.5); }},
        {"movedOn", false, [](State& s) { s.offset = Point2D(45, 22.5); }},
        {"draggedBack", false, [](State& s) { s.offset = Point2D(3, 1.5); }},
        {"restartedAtOnce", true, [](State& s) { s.offset = Point2D(6, 3); }},
        {"linkedNodeMovedInstead", true, [](State& s) { s.underOffset = Point2D(12, -8); }},
        {"startedAfterTheOther", true, [](State& s) { s.offset = Point2D(20, 10); }},
        {"linkedNodeHiddenWhileStill", true, [](State& s) { s.hidden = true; }},
        {"startedOverWhereItWas", false, [](State& s) { s.offset = Point2D(34, 17); }},
        {"linkRemovedWhileStill", true, [](State& s) { s.removed = true; }},
        {"startedAfterTheRemoval", false, [](State& s) { s.offset = Point2D(48, 24); }},
        {"nodeAddedWhileStill", true, [](State& s) { s.added = true; }},
        {"startedOverTheNewNode", false, [](State& s) { s.offset = Point2D(40, 20); }},
        {"scrolledWhileStill", true, [](State& s) { s.scrolled = true; }},
        {"startedInTheScrolledView", false, [](State& s) { s.offset = Point2D(12, 6); }},
        {"refilledWhileStill", true, [](State& s) { s.refilled = true; }},
        {"startedOnTheNewFill", false, [](State& s) { s.offset = Point2D(26, 13); }},
        {"droppedWhereItStarted", true, [](State& s) { s.offset = Point2D(0, 0); }},
        {"startedFromTheStart", true, [](State& s) { s.offset = Point2D(14, 7); }},
    };
    vardun::com::Stopwatch::setTestClock(&jumpingClock);
    Scene scene{State{}};
    const auto pane = scene.view->getContentPanel();
    State state;
    for (const Frame& frame : frames) {
        if (frame.settleFirst) {
            // Still for longer than the settle time; only a corner of the view asks for a redraw.
            s_clockJump.fetch_add(2'000'000'000);
            const Rectangle visible = pane->getVisibleArea();
            pane->redraw(Rectangle(visible.getX() + 380, visible.getY() + 280, 5, 5));
            scene.buffer.update();
            EXPECT_FALSE(pane->isLive(*scene.dragged)) << frame.what << ": the still node settled";
            EXPECT_FALSE(pane->isLive(*scene.under)) << frame.what << ": the still node settled";
            expectFullPaintsPicture(scene, state, std::string("cycle_") + frame.what + "_settled");
        }
        State next = state;
        frame.change(next);
        scene.step(state, next);
        if (next.offset != state.offset)
            EXPECT_TRUE(pane->isLive(*scene.dragged)) << frame.what << ": a moving node is drawn over the layer";
        state = next;
        expectFullPaintsPicture(scene, state, std::string("cycle_") + frame.what);
    }
}

}  // namespace
