// A step of a step node changes two things at once on other threads: its switch slot gets the new
// active port and its knob slot the new step's value. Their updaters tick at different intervals,
// yet the step reaches the screen in one paint of the window, at the first of the two ticks; a
// value posted alone shows at its own updater's tick, as before, in one paint. The window is a real
// one on the suite's display; the process clock is held and stepped by hand, so the updaters' ticks
// fall where each case puts them, and the paints are read from the UI trace.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "gui/KelUpdaters.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "support/CircuitWindow.h"
#include "support/FreeParameter.h"
#include "support/HeldClock.h"
#include "support/Pump.h"
#include "support/SuiteDisplay.h"
#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/UiTrace.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace {

using corvane::test::HeldClock;

using namespace kel::gui::components;
namespace tc = vardun::tavik::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using KnobNode = KelConcreteParameter<contollerTypes::StdKnob>;
using Adapter = kel::processing::ParameterAdapter;

constexpr int kSwitchTick = kel::gui::SwitchUpdater::kInterval;
constexpr int kKnobTick = kel::gui::KnobUpdater::kInterval;
constexpr float kFirstValue = 0.1f;
constexpr float kStepValue = 0.85f;  // far enough from the first for the knob's pointer to move at once
constexpr int kStepPort = 2;

corvane::test::FreeParameter& parameter()
{
    static corvane::test::FreeParameter s_parameter("Step");
    return s_parameter;
}


/// The paints of one native window that the UI trace recorded into a file of the test's own.
class PaintTrace {
public:
    PaintTrace() : m_path(std::filesystem::path(::testing::TempDir()) / "stepPaintTrace.txt")
    {
        std::filesystem::remove(m_path);
        started = tc::UiTrace::start(m_path.string());
    }
    ~PaintTrace()
    {
        tc::UiTrace::stop();
        std::filesystem::remove(m_path);
    }
    PaintTrace(const PaintTrace&) = delete;
    PaintTrace& operator=(const PaintTrace&) = delete;

    /// How many paints of `window` the file holds.
    int paintsOf(unsigned long window) const
    {
        char head[40];
        std::snprintf(head, sizeof head, "paint 0x%lx ", window);
        std::ifstream in(m_path);
        int paints = 0;
        for (std::string line; std::getline(in, line);)
            if (line.rfind(head, 0) == 0)
                ++paints;
        return paints;
    }

    bool started = false;

private:
    std::filesystem::path m_path;
};

/// A processor node with three inputs and a knob linked to it, with their slots filed in the
/// process's updaters as the controller files them, in a framed window open on the suite's display.
class StepOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        CORVANE_SKIP_WITHOUT_SUITE_DISPLAY("the step paint tests");
        corvane::test::startForCircuitViews();
        ASSERT_NE(parameter().adapter, nullptr) << "the circuit gave no parameter";
        parameter().adapter->setValue(kFirstValue);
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
        view->getContentPanel()->installUI(m_lookAndFeel);

        window = tc::FramedWindow::create(nullptr);
        tc::ui::UIManager::instance().installLookAndFeel(window->getRootPane(), m_lookAndFeel);
        window->getContentPane()->setLayout(tc::BorderLayout::create());
        window->getContentPane()->add(view, tc::BorderLayout::CENTER);
        window->setWindowBounds(Rectangle(30, 30, 500, 400));
        window->open();
        ASSERT_TRUE(corvane::test::pumpUntil([this] { return window->isOpen(); })) << "the window did not open";

        knobSlot = std::make_shared<kel::gui::KnobSlot>(parameter().adapter, knob);
        switchSlot = std::make_shared<kel::gui::SwitchSlot>(node);
        kel::gui::KnobUpdater::instance().update(knobSlot);
        kel::gui::SwitchUpdater::instance().update(switchSlot);
        knobSlot->showNow();
        switchSlot->post({true, 0});
        // The first paints, the server's exposures and the first passes, in real time.
        corvane::test::pumpFor(300);
        ASSERT_NE(node->getInputPorts()[0], nullptr);
        ASSERT_TRUE(node->getInputPorts()[0]->testFlag(KelIO::kActiveBit)) << "the first port is not marked";
        ASSERT_NEAR(knob->getRangeModel()->getValue(), kFirstValue, 1e-6);
    }
    void TearDown() override
    {
        knobSlot.reset();
        switchSlot.reset();
        if (window)
            window->close();
        corvane::test::pumpFor(100);
        if (parameter().adapter)
            parameter().adapter->setValue(0.0f);
    }

    unsigned long nativeId() const
    {
        return reinterpret_cast<unsigned long>(window->getWindowImpl()->getNativeHandle());
    }
    static void pump() { tc::WindowToolkit::getDefaultToolkit()->pump(); }
    /// `milliseconds` of the held clock, one pump per millisecond.
    void pumpHeld(HeldClock& clock, int milliseconds)
    {
        for (int t = 0; t < milliseconds; ++t) {
            clock.advanceMs(1);
            pump();
        }
    }
    bool knobShowsStep() const { return std::abs(knob->getRangeModel()->getValue() - kStepValue) < 1e-6; }
    bool portShowsStep() const { return node->getInputPorts()[kStepPort]->testFlag(KelIO::kActiveBit); }

    KelCircuidView::Ptr view;
    std::shared_ptr<KelProcessorNode> node;
    KnobNode::Ptr knob;
    tc::FramedWindow::Ptr window;
    std::shared_ptr<kel::gui::KnobSlot> knobSlot;
    std::shared_ptr<kel::gui::SwitchSlot> switchSlot;

private:
    std::shared_ptr<ui::KelLookAndFeel> m_lookAndFeel;
};

struct Case {
    const char* name;
    int postAt;  // ms after both updaters' timers were started together
    bool postsKnob;
    bool postsSwitch;
    int shownBy;  // ms after the start: the first tick that has something to show
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class StepPaint : public StepOnScreen, public ::testing::WithParamInterface<Case> {
};

TEST_P(StepPaint, whatOneStepPostsIsPaintedOnceAtTheFirstTickThatShowsIt)
{
    const Case& c = GetParam();
    HeldClock clock;
    PaintTrace trace;
    ASSERT_TRUE(trace.started) << "the UI trace could not open its file";
    const unsigned long id = nativeId();
    ASSERT_NE(id, 0u);
    // Quiet first, and past the redraw manager's throttle, so the step's paint may come at once.
    pumpHeld(clock, 120);
    const int before = trace.paintsOf(id);
    pumpHeld(clock, 60);
    ASSERT_EQ(trace.paintsOf(id), before) << "the window kept painting before the step";

    // Both updaters' ticks from one moment: the switch's at 16, 32, ..., the knob's at 30, 60, ...
    kel::gui::KnobUpdater::instance().getTimer()->start();
    kel::gui::SwitchUpdater::instance().getTimer()->start();
    pump();
    pumpHeld(clock, c.postAt);
    // The step, posted as the audio and hand-over threads post it.
    std::thread([&] {
        if (c.postsKnob) {
            parameter().adapter->setValue(kStepValue);
            knobSlot->post(kStepValue);
        }
        if (c.postsSwitch)
            switchSlot->post({true, kStepPort});
    }).join();

    std::optional<int> paintedAt;
    for (int t = c.postAt + 1; t <= c.postAt + 150; ++t) {
        clock.advanceMs(1);
        pump();
        if (!paintedAt && trace.paintsOf(id) > before) {
            paintedAt = t;
            // What the step posted is all in the window's first paint after it.
            EXPECT_EQ(knobShowsStep(), c.postsKnob) << "the knob at the step's first paint, " << t << " ms";
            EXPECT_EQ(portShowsStep(), c.postsSwitch) << "the port mark at the step's first paint, " << t << " ms";
        }
    }
    ASSERT_TRUE(paintedAt.has_value()) << "the step was never painted";
    EXPECT_EQ(*paintedAt, c.shownBy) << "the step's paint came at another tick";
    EXPECT_EQ(trace.paintsOf(id) - before, 1) << "the step was painted more than once";
    const auto manager = tc::RedrawManager::currentManager(window);
    ASSERT_NE(manager, nullptr);
    const auto waits = [&](const tc::AComponent::Ptr& component) {
        return manager->getDirtyRegion(component).getWidth() > 0;
    };
    EXPECT_FALSE(waits(knob)) << "the knob still waits to be drawn";
    EXPECT_FALSE(waits(node->getInputPorts()[kStepPort])) << "the port still waits to be drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepPaint,
    ::testing::Values(Case{"switchTickFirst", 1, true, true, kSwitchTick},
                      Case{"knobTickFirst", kSwitchTick + 1, true, true, kKnobTick},
                      Case{"knobAlone", 1, true, false, kKnobTick},
                      Case{"switchAlone", kSwitchTick + 1, false, true, 2 * kSwitchTick}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
