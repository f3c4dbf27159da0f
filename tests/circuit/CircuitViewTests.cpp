// The circuit view: stacking by z order, band queries, view events, status bar, editor size and the
// host's windows, the background document (the style's or the fallback) and its parallax, in real
// windows on the suite's display where pixels or X windows are what is looked at.

#include <cairo.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/SuiteDisplay.h"
#include "ComponentSupport.h"
#include "PixelProbes.h"
#include "com/CorvaneResourceManager.h"
#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelStatusBar.h"
#include "support/Pump.h"
#include "support/ScriptedDialogs.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace {

using kel::gui::components::BgPane;
using kel::gui::components::KelCircuidView;
using kel::gui::components::KelCircuidViewEvent;
using kel::gui::components::KelComponent;
using kel::gui::components::KelStatusBar;
using kel::gui::components::OnRemoving;
using vardun::tavik::CairoImageSurface;
using vardun::tavik::Dimension;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::FramedWindow;
using vardun::tavik::components::Panel;
using vardun::tavik::components::WindowToolkit;
using vardun::tavik::components::ui::UIManager;

namespace fs = std::filesystem;

// ---- helpers ------------------------------------------------------------------------------------

/// The module's images and the dist folder's settings, once for the process.
void startModule()
{
    // A function-local static is initialised once, so the lambda runs on the first call and later
    // calls do nothing. Tests may therefore call this in any order and as often as they like.
    static const bool started = [] {
        com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
        auto& images = kel::CorvaneResourceManager::instance();
        images.registerImage("StatusMessage.icon.hint", "images/inf_icon.png");
        images.registerImage("StatusMessage.icon.default", "images/inf_icon.png");
        images.registerImage("StatusMessage.icon.warning", "images/warning_icon.png");
        images.registerImage(BgPane::kLogoKey, "images/logo.png");
        return true;
    }();
    (void)started;
}

// Tests compare the returned pointer with the icon a label holds, so they count on the manager
// handing out the same surface for the same key.
vardun::tavik::ISurface::Ptr image(const std::string& key)
{
    return vardun::tavik::getResourceManager()->getImage(key, Dimension(0, 0));
}

// A KelComponent is the kind of child the view reports to its listeners. The plain panels made
// below can be stacked and found just the same, but raise no view events.
std::shared_ptr<KelComponent> circuitComponent(const std::string& name, Rectangle bounds = Rectangle(0, 0, 10, 10))
{
    auto component = AComponent::createComponent<KelComponent>();
    component->setName(name);
    component->setBounds(bounds);
    return component;
}

std::shared_ptr<Panel> plainComponent(const std::string& name, Rectangle bounds = Rectangle(0, 0, 10, 10))
{
    auto component = Panel::create();
    component->setName(name);
    component->setBounds(bounds);
    return component;
}

/// The names of the content panel's children, in child order.
std::vector<std::string> stacking(const KelCircuidView& view)
{
    // Child order is the stacking order, lowest z order first, and it includes the invisible
    // selection that a prepared view already contains.
    std::vector<std::string> names;
    for (const auto& child : view.getContentPanel()->getComponents())
        names.push_back(child.get()->getName());
    return names;
}

/// Every view event as (type, component name; "-" for none).
struct EventLog {
    std::vector<std::pair<int, std::string>> events;
    // Declared after events, so the list exists before the listener is connected, and the
    // connection is cut before the list is destroyed.
    boost::signals2::scoped_connection connection;

    // The listener captures this object's address, so the log has to stay where it was built. The
    // scoped connection cannot be copied, which rules out copies of the log as well.
    explicit EventLog(KelCircuidView& view)
        : connection(view.addViewListener([this](void*, const KelCircuidViewEvent& event) {
              // Some events, such as activation, carry no component, and the null pointer must not
              // be followed.
              events.emplace_back(event.type, event.component ? event.component->getName() : "-");
          }))
    {
    }
};

using corvane::test::pumpUntil;

using corvane::test::near;
using corvane::test::Pixel;

Pixel pixelAt(const CairoImageSurface::Ptr& shot, int x, int y)
{
    return corvane::test::pixelAt(shot->getCairoSurface(), x, y);
}

/// A circuit view in a framed window of the editor's size, open on the suite's display.
class ViewOnScreen : public ::testing::Test {
protected:
    void SetUp() override { CORVANE_SKIP_WITHOUT_SUITE_DISPLAY("the on-screen view tests"); }
    // Not part of SetUp, so that a test can first put a style or a parallax factor in place for
    // the view to read when it is created. An ASSERT in here only leaves this function; callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void open()
    {
        startModule();
        // The test's own connection to the X server, used for captures and window queries apart
        // from the toolkit.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        window = FramedWindow::create(nullptr);
        window->setWindowBounds(Rectangle(20, 20, 800, 600));
        view = KelCircuidView::create();
        window->getContentPane()->setLayout(vardun::tavik::components::BorderLayout::create());
        window->getContentPane()->add(view, vardun::tavik::components::BorderLayout::CENTER);
        window->open();
        // Opening completes through window events, so the event loop has to run until the window
        // reports it.
        ASSERT_TRUE(pumpUntil([this] { return window->isOpen(); })) << "the window did not open";
    }
    // GoogleTest runs this after a skipped SetUp or a failed open too, when window and display may
    // still be null.
    void TearDown() override
    {
        if (window)
            window->close();
        // Gives the closing events time to be handled before the test's own connection goes.
        corvane::test::pumpFor(100);
        if (display != nullptr)
            XCloseDisplay(display);
    }
    /// The window once two reads 60 ms apart agree.
    CairoImageSurface::Ptr settledCapture()
    {
        bool settled = false;
        // The callback runs between reads: it lets the window handle its events for 60 ms, then
        // waits until the server has processed this connection's requests.
        auto shot = capture::settledCapture(display, capture::nativeWindowId(window), [this] {
            corvane::test::pumpFor(60);
            XSync(display, False);
        }, settled, 5);
        // Not fatal, so the last capture is still returned; callers check the pointer themselves.
        EXPECT_TRUE(settled) << "the window's pixels never settled";
        return shot;
    }
    // Leaves the capture as a PNG for a person to look at. No test reads it back.
    void keep(const CairoImageSurface::Ptr& shot, const std::string& name)
    {
        const fs::path folder = fs::path(CORVANE_SCREENSHOT_DIR);
        fs::create_directories(folder);
        cairo_surface_write_to_png(shot->getCairoSurface(), (folder / (name + ".png")).c_str());
    }

    Display* display = nullptr;
    FramedWindow::Ptr window;
    KelCircuidView::Ptr view;
};

// ---- stacking and band queries ------------------------------------------------------------------

TEST(CircuitView, insertsByZOrderKeepingInsertionOrderAmongEquals)
{
    auto view = corvane::test::makeCircuitView();
    view->addAtZOrder(circuitComponent("first 4"), 4.0f);
    view->addAtZOrder(circuitComponent("3"), 3.0f);
    view->addAtZOrder(circuitComponent("second 4"), 4.0f);
    // The selection sits at 1.0 from the set-up step.
    const std::string selection = view->getSelection()->getName();
    // The component at 3 was added after the first one at 4 but goes below it, while the second at
    // 4 goes above its equal.
    EXPECT_EQ(stacking(*view), (std::vector<std::string>{selection, "3", "first 4", "second 4"}));
    float z = 0;
    ASSERT_TRUE(view->getSelection()->getClientProperty(kel::gui::components::kZOrderKey, z));
    EXPECT_EQ(z, 1.0f);
    EXPECT_FALSE(view->getSelection()->isVisible());
}

TEST(CircuitView, aChildWithoutZOrderCountsAsTheLargestWhenInserting)
{
    auto view = corvane::test::makeCircuitView();
    // Added straight to the content panel and not through addAtZOrder, so it never gets a z order
    // property.
    view->getContentPanel()->add(plainComponent("no z"));
    view->addAtZOrder(circuitComponent("far up"), 1.0e30f);
    const auto names = stacking(*view);
    ASSERT_EQ(names.size(), 3u);
    // Index 0 is the selection. Even 1e30 is placed before the child without a z order.
    EXPECT_EQ(names[1], "far up");
    EXPECT_EQ(names[2], "no z");
}

TEST(CircuitView, shiftedInsertsAreTakenRelativeToTheVisiblePart)
{
    auto view = corvane::test::makeCircuitView();
    auto node = circuitComponent("node", Rectangle(30, 40, 10, 10));
    view->addAtZOrder(node, 4.0f, true);
    // The visible part starts at (5000, 5000), so (30, 40) in view terms becomes (5030, 5040) on
    // the content panel.
    EXPECT_EQ(node->getLocation(), Point2D(5030, 5040));
    auto still = circuitComponent("still", Rectangle(30, 40, 10, 10));
    view->addAtZOrder(still, 4.0f, false);
    EXPECT_EQ(still->getLocation(), Point2D(30, 40));
}

TEST(CircuitView, bandQueriesFindTheLowestVisibleChildInsideTheBand)
{
    auto view = corvane::test::makeCircuitView();
    const Rectangle area(100, 100, 50, 50);
    auto line = plainComponent("line at 1", area);
    // A plain panel among circuit components: the query goes by z order, visibility and bounds,
    // not by the kind of child.
    auto node = circuitComponent("node at 4", area);
    auto hidden = circuitComponent("hidden at 3", area);
    auto port = circuitComponent("port at 4.5", area);
    auto link = circuitComponent("link at 5", area);
    hidden->setVisible(false);
    view->addAtZOrder(line, 1.0f);
    view->addAtZOrder(hidden, 3.0f);
    view->addAtZOrder(node, 4.0f);
    view->addAtZOrder(port, 4.5f);
    view->addAtZOrder(link, 5.0f);
    const Point2D inside(120, 120);
    struct Case {
        float z1, z2;
        std::string found;  // "" for none
    };
    // Each row asks at the same point, which all five children contain, so only the band and
    // visibility decide. In the last row the selection also sits at 1.0, but it is invisible and
    // passed over.
    const std::vector<Case> cases{
        {3.0f, 4.5f, "node at 4"},   // hidden child at 3 passed over
        {4.5f, 3.0f, "node at 4"},   // bounds in either order
        {4.5f, 4.5f, "port at 4.5"}, // both edges belong to the band
        {4.1f, 4.4f, ""},            // nothing inside: the next child lies above
        {6.0f, 7.0f, ""},            // above every child: nothing, not the child at 1.0
        {0.0f, 1.0f, "line at 1"},
    };
    for (const auto& c : cases) {
        const auto found = view->getComponentAt(inside, c.z1, c.z2);
        EXPECT_EQ(found ? found->getName() : "", c.found) << c.z1 << ".." << c.z2;
    }
    EXPECT_EQ(view->getComponentAt(Point2D(10, 10), 0.0f, 10.0f), nullptr) << "no child contains the point";
    // 5.5 lies above the highest child, so there is no child at or above it and no index to give.
    EXPECT_EQ(view->getIndexForZOrder(5.5f), -1);
    // Counts from 0 and includes invisible children.
    EXPECT_EQ(view->getIndexForZOrder(4.5f), 4);  // selection, line, hidden, node, port, link
}

TEST(CircuitView, theContentPanelPassesOverInactiveAndInvisibleChildren)
{
    auto view = corvane::test::makeCircuitView();
    const Rectangle area(100, 100, 50, 50);
    auto lower = circuitComponent("lower", area);
    auto upper = circuitComponent("upper", area);
    auto covered = circuitComponent("covered", area);
    view->addAtZOrder(lower, 3.0f);
    view->addAtZOrder(upper, 4.0f);
    view->addAtZOrder(covered, 5.0f);
    auto pane = view->getContentPanel();
    const Point2D inside(120, 120);
    // The search goes through the children from the lowest z order up, so the first match is the
    // lowest one, not the one drawn on top.
    EXPECT_EQ(pane->findComponentAt(inside, true), lower) << "the lower z order wins";
    // An inactive child stays visible but is skipped by the search, so the next one up answers.
    lower->putClientProperty(BgPane::kInactiveProperty, true);
    EXPECT_EQ(pane->findComponentAt(inside, true), upper);
    upper->setVisible(false);
    EXPECT_EQ(pane->findComponentAt(inside, true), covered);
    covered->putClientProperty(BgPane::kInactiveProperty, true);
    // The flag decides what an empty search gives: true falls back to the pane itself, false gives
    // null.
    EXPECT_EQ(pane->findComponentAt(inside, true), pane) << "nothing left but the pane";
    EXPECT_EQ(pane->findComponentAt(inside, false), nullptr);
    // A child container answers for its own children first.
    auto node = circuitComponent("node", area);
    auto port = vardun::tavik::components::Label::create("port");
    // Bounds are relative to the node at (100, 100), so the label covers 110 to 130 on the pane
    // and contains the point (120, 120).
    port->setBounds(Rectangle(10, 10, 20, 20));
    node->add(port);
    // Of the children at this point, lower and covered are inactive and upper is invisible, so the
    // node is the only candidate left.
    view->addAtZOrder(node, 4.5f);
    EXPECT_EQ(pane->findComponentAt(inside, false), port);
}

TEST(CircuitView, aTreeLockHeldElsewhereEndsChangesAndSearchesWithADeadlockAndChangesNothing)
{
    // The divisor applies to the whole process, so it must be set back to 1 below, or later tests
    // would give up on locks far too soon.
    vardun::com::LockWaits::setTestDivisor(300);  // 30 s become 100 ms
    auto view = corvane::test::makeCircuitView();
    auto placed = circuitComponent("placed", Rectangle(100, 100, 50, 50));
    view->addAtZOrder(placed, 4.0f);
    EventLog log(*view);
    const auto before = stacking(*view);
    {
        // This thread owns both locks while another one tries the calls. The view's lock stops the
        // insertion and the removal; the pane's lock is the one the search runs into, as the
        // reported sources show.
        std::unique_lock<AComponent::TreeLock> viewHeld(view->getTreeLock());
        std::unique_lock<AComponent::TreeLock> paneHeld(view->getContentPanel()->getTreeLock());
        auto other = std::async(std::launch::async, [&] {
            std::vector<std::string> outcomes;
            const std::vector<std::function<void()>> steps{
                [&] { view->addAtZOrder(circuitComponent("late"), 3.0f); },
                [&] { view->remove(placed); },
                [&] { view->getContentPanel()->findComponentAt(Point2D(120, 120), true); },
            };
            // Each step is caught on its own, so one that fails does not keep the next from being
            // tried.
            for (const auto& step : steps) {
                try {
                    step();
                    outcomes.push_back("no exception");
                } catch (const vardun::com::DeadLockException& error) {
                    outcomes.push_back(std::string(error.what()) + " in " + error.getSourceFile());
                }
            }
            return outcomes;
        });
        const std::string deadlock = "deadlock exception in gui/components/";
        // Waits for the three attempts while the locks are still held. Were the locks released
        // first, the steps could succeed.
        const auto outcomes = other.get();
        ASSERT_EQ(outcomes.size(), 3u);
        EXPECT_EQ(outcomes[0], deadlock + "KelCircuidView");
        EXPECT_EQ(outcomes[1], deadlock + "KelCircuidView");
        EXPECT_EQ(outcomes[2], deadlock + "BgPane");
    }
    vardun::com::LockWaits::setTestDivisor(1);
    // A timed-out insertion or removal must leave the order as it was and tell nobody, so no
    // listener hears of a change that did not happen.
    EXPECT_EQ(stacking(*view), before);
    EXPECT_TRUE(log.events.empty());
}

// ---- events -------------------------------------------------------------------------------------

TEST(CircuitView, tellsItsListenersOfAdditionsRemovalsActivationAndMenus)
{
    auto view = corvane::test::makeCircuitView();
    EventLog log(*view);
    auto node = circuitComponent("node");
    auto inner = plainComponent("inner");
    // Nested so that a menu request for inner has an enclosing circuit component to be reported
    // under.
    node->add(inner);
    auto marker = plainComponent("marker");
    std::vector<std::string> removing;
    node->addRemovingListener([&](void*, const OnRemoving& event) {
        // The comparison is with the view itself, since a component has to know which view it is
        // leaving.
        removing.push_back(event.view == view ? "this view" : "another");
        EXPECT_TRUE(view->getContentPanel()->containsComponent(node)) << "told before it is taken out";
    });

    view->addAtZOrder(node, 4.0f);
    view->addAtZOrder(marker, 2.0f);  // not a circuit component: no event
    view->notifyActivated();
    auto menu = vardun::tavik::components::PopupMenu::create(inner);
    inner->setComponentPopupMenu(menu);
    // The menu returned is inner's own, but the event names node, the circuit component around it.
    EXPECT_EQ(view->requestContextMenu(inner), menu);
    EXPECT_EQ(view->requestContextMenu(marker), nullptr);  // no circuit component around: no event
    view->notifyDeactivated();
    view->remove(marker);
    // Two listeners are told: the component's own, before it leaves the panel, and the view's,
    // with type 1.
    view->remove(node);

    // In order: node added, view activated, menu requested for node, view deactivated, node
    // removed. The marker's addition, menu request and removal leave no entry.
    const std::vector<std::pair<int, std::string>> expected{
        {0, "node"}, {5, "-"}, {7, "node"}, {6, "-"}, {1, "node"},
    };
    EXPECT_EQ(log.events, expected);
    EXPECT_EQ(removing, std::vector<std::string>{"this view"});
    EXPECT_FALSE(view->getContentPanel()->containsComponent(node));
    EXPECT_FALSE(view->getContentPanel()->containsComponent(marker));
}

// ---- status bar ---------------------------------------------------------------------------------

TEST(CircuitView, showsItsStatusBarBelowTheCircuitAndForwardsMessages)
{
    // The icons are looked up by key, so the images must be registered before the view is made.
    startModule();
    auto view = corvane::test::makeCircuitView();
    auto bar = view->getStatusBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getParent(), view);
    EXPECT_EQ(view->getStatusMessage(), "Ready");
    EXPECT_EQ(bar->getLabel()->getIcon(), image("StatusMessage.icon.hint"));

    struct Case {
        std::function<void()> show;
        std::string text;
        vardun::tavik::ISurface::Ptr icon;
    };
    // The first three calls each choose their own kind. An empty or unknown kind still shows the
    // text but clears the icon, so the one from the message before does not linger.
    const std::vector<Case> cases{
        {[&] { view->showWarning("careful"); }, "careful", image("StatusMessage.icon.warning")},
        {[&] { view->showHint("a hint"); }, "a hint", image("StatusMessage.icon.hint")},
        {[&] { view->showMessage("plain"); }, "plain", image("StatusMessage.icon.default")},
        {[&] { view->showStatusMessage("no kind", ""); }, "no kind", nullptr},
        {[&] { view->showStatusMessage("unknown kind", "shouting"); }, "unknown kind", nullptr},
    };
    for (const auto& c : cases) {
        c.show();
        EXPECT_EQ(view->getStatusMessage(), c.text);
        EXPECT_EQ(bar->getLabel()->getIcon(), c.icon) << c.text;
    }
    // Without this and the next line, missing images would make the icon comparisons above pass as
    // null against null. Hint and default are registered from the same file, so only the warning
    // can be told apart from them here.
    ASSERT_NE(image("StatusMessage.icon.warning"), nullptr);
    ASSERT_NE(image("StatusMessage.icon.warning"), image("StatusMessage.icon.hint"));

    view->showWarning("careful");
    const auto label = bar->getLabel();
    const Dimension minimum = label->getMinimumSize();
    // The label asks for 5 units more height than its content needs, here measured with both an
    // icon and a text.
    EXPECT_EQ(label->getPreferredSize(), Dimension(minimum.width, minimum.height + 5));
}

TEST(CircuitView, theStatusBarTakesItsBorderAndFontFromTheFiledStyle)
{
    startModule();
    auto& store = UIManager::instance();
    // The bar reads its style when it is created, so the property has to be filed first.
    store.putProperty(KelStatusBar::kStyleKey, vardun::com::ArbitraryType::create(vardun::tavik::svg::Style::fromString(
                                                   "stroke-width: 2; stroke: red; font-size: 16; font-family: arial")));
    auto filed = KelStatusBar::create();
    // Clearing the entry lets the second bar show the built-in values and leaves nothing behind
    // for later tests. The first bar keeps its font, as it is checked only after this.
    store.putProperty(KelStatusBar::kStyleKey, {});
    auto plain = KelStatusBar::create();
    EXPECT_EQ(filed->getLabel()->getFont().size, 16);
    EXPECT_EQ(plain->getLabel()->getFont().size, 13);
    EXPECT_EQ(plain->getLabel()->getFont().family, "arial");
}

// ---- editor size --------------------------------------------------------------------------------

TEST_F(ViewOnScreen, editorSizeCallsTheCallbackWithWholePixelsAndSizesTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const Dimension before = window->getSize();
    // Without a callback the call must have no effect at all, not even on the window.
    view->setEditorSize(Dimension(300.9, 200.2));  // no callback: nothing at all
    corvane::test::pumpFor(100);
    EXPECT_EQ(window->getSize(), before);

    std::vector<std::pair<int, int>> calls;
    view->setResizeCallback([&](int width, int height) { calls.emplace_back(width, height); });
    view->setEditorSize(Dimension(300.9, 200.2));
    // Fractions are cut, not rounded: 300.9 becomes 300. One request makes exactly one call.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{300, 200}}));
    // The resize reaches the server asynchronously, so the size is polled there and not read from
    // the toolkit's own record.
    EXPECT_TRUE(pumpUntil([&] {
        XWindowAttributes attributes;
        XSync(display, False);
        return XGetWindowAttributes(display, capture::nativeWindowId(window), &attributes) != 0 &&
               attributes.width == 300 && attributes.height == 200;
    })) << "the window did not take the size";
}

TEST(CircuitViewHostWindows, theEditorAndItsParentTakeTheSizeTheGrandparentKeepsItsOwn)
{
    CORVANE_SKIP_WITHOUT_SUITE_DISPLAY("the host window tests");
    startModule();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";
    const ::Window root = DefaultRootWindow(display);
    // Stands for the host's outer frame, with a container inside it and the editor nested in that.
    // Three levels are needed to see where the resizing stops.
    const ::Window grandparent = XCreateSimpleWindow(display, root, 0, 0, 640, 480, 0, 0, 0);
    const ::Window parent = XCreateSimpleWindow(display, grandparent, 10, 10, 500, 400, 0, 0, 0);
    XMapWindow(display, grandparent);
    XMapWindow(display, parent);
    // The toolkit cannot know this connection, so the windows must exist on the server before
    // their ids are used from elsewhere.
    XSync(display, False);

    // The parent is handed over as an untyped value holding an unsigned long, so the template type
    // is spelled out.
    auto editor = WindowToolkit::getDefaultToolkit()->createNestedWindow(
        vardun::com::ArbitraryType::create<unsigned long>(parent), Rectangle(0, 0, 400, 300));
    ASSERT_TRUE(editor);
    const ::Window native = capture::nativeWindowId(editor);
    ASSERT_NE(native, 0u);
    kel::gui::components::resizeHostWindows(editor, 300, 200);
    // A null editor must be accepted; the sizes checked below are still those of the first call.
    kel::gui::components::resizeHostWindows(nullptr, 300, 200);  // nothing to do, nothing happens

    // The attributes start at zero, so a query that fails reads as 0 x 0 and not as leftover
    // memory.
    const auto size = [&](::Window w) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, w, &attributes);
        return std::make_pair(attributes.width, attributes.height);
    };
    EXPECT_TRUE(pumpUntil([&] {
        XSync(display, False);
        return size(native) == std::make_pair(300, 200) && size(parent) == std::make_pair(300, 200);
    })) << "editor " << size(native).first << "x" << size(native).second << ", parent " << size(parent).first << "x"
        << size(parent).second;
    // Checked after the other two have changed, so a resize that went one level too far would show
    // here.
    EXPECT_EQ(size(grandparent), std::make_pair(640, 480));

    // The editor goes first: destroying the grandparent also destroys the windows inside it, and
    // the toolkit would be left with a dead id.
    editor->close();
    corvane::test::pumpFor(100);
    XDestroyWindow(display, grandparent);
    XCloseDisplay(display);
}

// ---- background ---------------------------------------------------------------------------------

/// A style folder of our own: settings base with styles/NAME holding `bgSvg` (none when empty).
struct StyleFolder {
    fs::path base;
    explicit StyleFolder(const std::string& name, const std::string& bgSvg)
    {
        // The process id keeps test runs that overlap on one machine out of each other's folders.
        base = fs::temp_directory_path() / ("corvane-circuit-style-" + std::to_string(::getpid()));
        // Removes what an earlier run with the same id may have left.
        fs::remove_all(base);
        fs::create_directories(base / "styles" / name);
        std::ofstream(base / "styles" / name / "preview.svg") << "<svg width=\"10\" height=\"10\"/>";
        if (!bgSvg.empty())
            std::ofstream(base / "styles" / name / "bg.svg") << bgSvg;
        // The base is switched before the style is named, so the name is looked up under the new
        // folder. A view reads the style when it is created, so this object has to exist before
        // the view.
        com::Settings::instance().init(base.string());
        com::Settings::instance().setString("style", name);
    }
    // Puts back the default style and the dist folder before deleting the files, so that later
    // tests do not point at a folder that is gone.
    ~StyleFolder()
    {
        com::Settings::instance().setString("style", "default");
        com::Settings::instance().init(CORVANE_DIST_DIR);
        fs::remove_all(base);
    }
};

TEST(CircuitViewBackground, aBackgroundThatCannotBeUsedIsReportedOnceAndTheFallbackTakesOver)
{
    startModule();
    struct Case {
        std::string name;
        std::string bgSvg;
        std::string message;  // "" when any text will do (the reader's own)
    };
    // Three ways to fail: no file at all, a document that can be read but lacks the main element,
    // and text that is not a complete document.
    const std::vector<Case> cases{
        {"no-file", "", ""},
        {"no-main", R"(<svg width="80" height="60"><rect id="background" class="tavik" width="80" height="60" fill="red"/></svg>)",
         "missing svg #main component"},
        {"broken", "<svg width=", ""},
    };
    for (const auto& c : cases) {
        StyleFolder style(c.name, c.bgSvg);
        // Records the message boxes so that none waits for a user; it must be in place before the
        // view is created, since the error is reported during creation.
        corvane::test::ScriptedDialogs::Scope dialogs;
        auto view = KelCircuidView::create();
        const auto boxes = dialogs->requests();
        // Exactly one: the failure is reported a single time, and the fallback itself must load
        // without a further message.
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].caption, "Error:");
        EXPECT_EQ(boxes[0].kind, 2);
        EXPECT_FALSE(boxes[0].text.empty());
        if (!c.message.empty()) {
            EXPECT_EQ(boxes[0].text, c.message);
        }
        // The fallback document: its two elements, the viewport inside "#main", its grid as the fill.
        auto document = view->getBackgroundComponent();
        ASSERT_TRUE(document->getDummyById("#main"));
        ASSERT_TRUE(document->getDummyById("#background"));
        // The circuit has to stay usable on the fallback, so the viewport must hang in its main
        // element just as in a style's document.
        EXPECT_EQ(view->getViewport()->getParent(), document->getDummyById("#main"));
        std::shared_ptr<vardun::tavik::IPattern> fill;
        EXPECT_TRUE(view->getContentPanel()->getClientProperty(BgPane::kFillProperty, fill) && fill) << c.name;
    }
}

TEST_F(ViewOnScreen, theStyleBackgroundFillsTheViewWithTheLogoInTheMiddleOfTheVisiblePart)
{
    // Filed before the view is created and cleared right after it is open: the view has taken its
    // factor by then, and later tests must not inherit it.
    UIManager::instance().putProperty(BgPane::kParallaxKey, vardun::com::ArbitraryType::create(1.5));
    ASSERT_NO_FATAL_FAILURE(open());
    UIManager::instance().putProperty(BgPane::kParallaxKey, {});
    const auto shot = settledCapture();
    ASSERT_TRUE(shot);
    keep(shot, "view_default");

    // The default style's tile: dark blue with grid lines 100 units apart and nothing on it that
    // could pass for a port. The view starts at (5000, 5000), so with parallax 1.5 the fill is moved
    // by 7500: the middles between the lines land at 150 + 200 k and 50 + 200 k in the viewport.
    const auto viewport = view->getViewport();
    const Point2D origin = viewport->convertPointToScreen(Point2D(0, 0));
    const Point2D windowOrigin = window->convertPointToScreen(Point2D(0, 0));
    // The capture starts at the window's corner, so the viewport's offset in it is the difference
    // of the two screen positions.
    const int ox = int(origin.x - windowOrigin.x);
    const int oy = int(origin.y - windowOrigin.y);
    const Pixel tile{0x1b, 0x3a, 0x5c};
    // These points avoid both the grid lines and the logo in the middle, so each must show the
    // plain tile colour.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {150, 150}, {550, 150}, {150, 350}, {750, 350}, {60, 250}, {720, 260}, {50, 450}})
        EXPECT_TRUE(near(pixelAt(shot, ox + x, oy + y), tile)) << x << "," << y;
    // A major line crosses the viewport at x 100 (the tile's edge, moved by 7500).
    EXPECT_FALSE(near(pixelAt(shot, ox + 100, oy + 250), tile, 8)) << "no grid line at x 100";

    // The logo: a faint plate (it lies under the circuit) that spans the image's width and height,
    // centred on the visible part (the centre may fall between two pixels). The row and column of
    // the probe miss the grid lines; the plate's left and right edges lie on vertical lines.
    auto logo = std::dynamic_pointer_cast<CairoImageSurface>(image(BgPane::kLogoKey));
    // Reading pixels needs the Cairo surface, while the manager returns the general surface type.
    ASSERT_TRUE(logo);
    const double cx = ox + viewport->getWidth() / 2;
    const double cy = oy + viewport->getHeight() / 2;
    // The probe row lies 12 pixels above the centre.
    const auto plate = corvane::test::findPlate(shot->getCairoSurface(), logo->getCairoSurface(), int(cy) - 12,
                                                BgPane::kLogoOpacity, tile);
    // A negative left edge means no plate was found, and the measurements below would be
    // meaningless.
    ASSERT_GE(plate.left, 0) << "no logo plate on the middle row";
    EXPECT_NEAR(plate.centreX(), cx, 1.5);
    EXPECT_NEAR(plate.right - plate.left + 1, cairo_image_surface_get_width(logo->getCairoSurface()), 4);
    EXPECT_NEAR(plate.centreY(), cy, 1.5);
    // The plate's rounded corners end before the image does.
    EXPECT_NEAR(plate.bottom - plate.top + 1, cairo_image_surface_get_height(logo->getCairoSurface()), 8);
    // At full strength the plate would be the logo's own dark grey.
    const Pixel own =
        corvane::test::pixelAt(logo->getCairoSurface(), 4, cairo_image_surface_get_height(logo->getCairoSurface()) / 2);
    // Compares a point 4 pixels inside the plate's left edge with the same place in the image
    // itself; the two must differ because the logo is blended with the tile.
    EXPECT_FALSE(near(pixelAt(shot, int(plate.left) + 4, int(cy) - 12), own, 8)) << "the logo is drawn at full strength";
}

/// The horizontal shift in [0, period) that best maps row `y` of `before` onto `after`:
/// after(x) == before(x + shift).
int horizontalShift(const CairoImageSurface::Ptr& before, const CairoImageSurface::Ptr& after, int y, int x0, int x1,
                    int period)
{
    // The negative error marks that nothing has been compared yet, so shift 0 is taken first. On
    // equal errors the smaller shift stays.
    int best = -1;
    long bestError = -1;
    for (int shift = 0; shift < period; ++shift) {
        long error = 0;
        // The row of before is read up to x1 + period - 2, so the image must reach that far. With
        // 20 to 220 and a period of 200 that is 418 pixels from the viewport's left edge.
        for (int x = x0; x < x1; ++x) {
            const Pixel a = pixelAt(after, x, y);
            const Pixel b = pixelAt(before, x + shift, y);
            error += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = shift;
        }
    }
    return best;
}

TEST_F(ViewOnScreen, scrollingMovesTheFillByTheParallaxFactor)
{
    UIManager::instance().putProperty(BgPane::kParallaxKey, vardun::com::ArbitraryType::create(1.5));
    ASSERT_NO_FATAL_FAILURE(open());
    UIManager::instance().putProperty(BgPane::kParallaxKey, {});
    ASSERT_EQ(view->getContentPanel()->getParallaxFactor(), 1.5);

    // The fill's matrix: the loaded one times a translation by 1.5 x the view position.
    std::shared_ptr<vardun::tavik::IPattern> fill;
    ASSERT_TRUE(view->getContentPanel()->getClientProperty(BgPane::kFillProperty, fill) && fill);
    // 5000 * 1.5, the position the view starts at.
    EXPECT_DOUBLE_EQ(fill->getMatrix()(0, 2), 7500.0);
    EXPECT_DOUBLE_EQ(fill->getMatrix()(1, 2), 7500.0);

    const auto before = settledCapture();
    // Moves 300 to the right and not at all down, so only the horizontal entry may change: 5300 *
    // 1.5 = 7950.
    view->getViewport()->setViewPosition(Point2D(5300, 5000));
    const auto after = settledCapture();
    ASSERT_TRUE(before && after);
    keep(after, "view_scrolled_300");
    // Asked for again after the scroll, so the check sees the pattern now in force even if it was
    // replaced.
    ASSERT_TRUE(view->getContentPanel()->getClientProperty(BgPane::kFillProperty, fill) && fill);
    EXPECT_DOUBLE_EQ(fill->getMatrix()(0, 2), 7950.0);
    EXPECT_DOUBLE_EQ(fill->getMatrix()(1, 2), 7500.0);

    // On screen: 450 to the left is 50 within the 200-unit tile (a circuit-speed move would be 100).
    const Point2D origin = view->getViewport()->convertPointToScreen(Point2D(0, 0));
    const Point2D windowOrigin = window->convertPointToScreen(Point2D(0, 0));
    const int ox = int(origin.x - windowOrigin.x);
    const int oy = int(origin.y - windowOrigin.y);
    // A row between the horizontal grid lines, away from the logo in the middle: the vertical lines
    // alternate between major and minor, so the shift within a tile is unique.
    EXPECT_EQ(horizontalShift(before, after, oy + 150, ox + 20, ox + 220, 200), 50);
}

TEST_F(ViewOnScreen, withoutParallaxTheFillStaysAsLoaded)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // No factor was filed, and 0 means the fill is not moved at all.
    ASSERT_EQ(view->getContentPanel()->getParallaxFactor(), 0.0);
    std::shared_ptr<vardun::tavik::IPattern> fill;
    ASSERT_TRUE(view->getContentPanel()->getClientProperty(BgPane::kFillProperty, fill) && fill);
    // A copy taken before scrolling, so it keeps the loaded values to compare with.
    const auto loaded = fill->getMatrix();
    view->getViewport()->setViewPosition(Point2D(5300, 5100));
    corvane::test::pumpFor(50);
    EXPECT_DOUBLE_EQ(fill->getMatrix()(0, 2), loaded(0, 2));
    EXPECT_DOUBLE_EQ(fill->getMatrix()(1, 2), loaded(1, 2));
}

TEST_F(ViewOnScreen, theFallbackShowsItsGridWhenTheStyleHasNoBackground)
{
    // Has to come before the style folder: the first start points the settings at the dist folder,
    // and if that happened inside open() it would undo the style set here.
    startModule();
    StyleFolder style("bare", "");
    corvane::test::ScriptedDialogs::Scope dialogs;
    ASSERT_NO_FATAL_FAILURE(open());
    const auto shot = settledCapture();
    ASSERT_TRUE(shot);
    keep(shot, "view_fallback");
    // The missing background raised its one message, which shows that the fallback is really what
    // was captured.
    ASSERT_EQ(dialogs->requests().size(), 1u);
    // The fallback's tiles are #002050 between faint frame lines 150 units apart.
    const Point2D origin = view->getViewport()->convertPointToScreen(Point2D(0, 0));
    const Point2D windowOrigin = window->convertPointToScreen(Point2D(0, 0));
    const int ox = int(origin.x - windowOrigin.x);
    const int oy = int(origin.y - windowOrigin.y);
    const Pixel tile{0x00, 0x20, 0x50};
    int tilePixels = 0;
    // From 10 to 787 in steps of 7 makes 112 probes. More than 100 must match, which leaves room
    // for up to 11 that fall on frame lines.
    for (int x = 10; x < 790; x += 7)
        if (near(pixelAt(shot, ox + x, oy + 100), tile))
            ++tilePixels;
    EXPECT_GT(tilePixels, 100) << "the row at y 100 is mostly the fallback's blue";
}

}  // namespace
