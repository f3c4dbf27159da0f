// Windows without a display: flag words, sizes of windows that are not open, centring, the tree's
// top, listeners before a native window exists, and the window thread.

#include <gtest/gtest.h>

#include <thread>

#include "toolkit/ToolkitSupport.h"
#include "toolkit/WindowToolkitSupport.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/events/MouseEventCreator.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace toolkit_test {
namespace {

// Checks what windows and the toolkit answer when no window is ever opened, so no display is
// needed. The fixture tests build windows through the factories, change them through the window or
// its implementation object, and read the result back from either. Panels are hung under a content
// pane to check searches up the tree. The last test builds no window, so it does without the
// fixture's clock; it works on the process-wide default toolkit and its global properties instead.
class Windows : public ::testing::Test {
protected:
    // As a fixture member it is set up before a test body creates its first window, and it
    // outlives the windows the body holds as locals.
    SteppedClock clock;  // windows start the redraw clock: it must be the tests' one
};

TEST_F(Windows, flagWordsOfPlainFramedAndOnTopWindows)
{
    auto plain = Window::create(Window::Ptr(), 0);
    EXPECT_FALSE(plain->getWindowImpl()->testFlag(WindowFlags::WND_FRAMED));
    auto framed = FramedWindow::create(Window::Ptr());
    // The two flags are joined into one mask and asked for in a single call.
    EXPECT_TRUE(framed->getWindowImpl()->testFlag(WindowFlags::WND_FRAMED | WindowFlags::WND_RESIZEABLE));
    auto onTop = Window::create(Window::Ptr(), WindowFlags::WND_ALWAYS_ON_TOP);
    EXPECT_TRUE(onTop->getWindowImpl()->testFlag(WindowFlags::WND_ALWAYS_ON_TOP));
    EXPECT_FALSE(onTop->getWindowImpl()->testFlag(WindowFlags::WND_FRAMED));
    // A mask of zero asks for no bits and must give true. That holds for a test like (flags &
    // mask) == mask, while (flags & mask) != 0 would fail here.
    EXPECT_TRUE(onTop->getWindowImpl()->testFlag(0));
    plain->setExitOnClose(true);
    EXPECT_TRUE(plain->isExitOnClose());
    framed->setTitle("Setup");
    EXPECT_EQ(framed->getTitle(), "Setup");
}

TEST_F(Windows, closedWindowTakesItsSizeAtOnceKeepsItsOriginAndConvertsNoPoints)
{
    auto window = Window::create(Window::Ptr(), 0);
    window->setWindowBounds(Rectangle(10, 20, 300, 200));
    // Only the size is passed, so the origin (10, 20) set by the line before has to survive.
    window->setWindowSize(Dimension(320, 240));
    EXPECT_EQ(window->getSize(), Dimension(320, 240));
    EXPECT_EQ(window->getWindowImpl()->getBounds(), Rectangle(10, 20, 320, 240));
    window->getWindowImpl()->setLocation(Point2D(5, 6));
    EXPECT_EQ(window->getWindowImpl()->getBounds(), Rectangle(5, 6, 320, 240));
    // A size below one pixel is raised to 1 x 1, not cut down to zero.
    window->setWindowSize(Dimension(0.5, 0.5));
    EXPECT_EQ(window->getWindowImpl()->getSize(), Dimension(1, 1));
    EXPECT_FALSE(window->isOpen());
    // A window that is not open has no place on the screen, so the result is the not-set point;
    // callers must check isSet() before using the coordinates.
    EXPECT_FALSE(window->convertPointToScreen(Point2D(10, 20)).isSet());
    EXPECT_EQ(window->getWindowImpl()->getParentBounds(), Rectangle(0, 0, 0, 0));
}

TEST_F(Windows, centerToPlacesTheWindowOverTheOtherOne)
{
    auto big = Window::create(Window::Ptr(), 0);
    big->setWindowBounds(Rectangle(0, 0, 600, 400));
    auto small = Window::create(big, 0);
    small->setWindowBounds(Rectangle(0, 0, 200, 100));
    auto alone = Window::create(Window::Ptr(), 0);
    alone->setWindowBounds(Rectangle(7, 8, 10, 10));
    // With neither a target nor a parent there is nothing to centre over, and the bounds stay as
    // they were.
    alone->centerTo(Window::Ptr());
    EXPECT_EQ(alone->getWindowImpl()->getBounds(), Rectangle(7, 8, 10, 10));
    small->centerTo(Window::Ptr());  // the parent window
    // Half of the space left over on each axis: x = (600 - 200) / 2 = 200 and y = (400 - 100) / 2
    // = 150; the size does not change.
    EXPECT_EQ(small->getWindowImpl()->getBounds(), Rectangle(200, 150, 200, 100));
}

TEST_F(Windows, aWindowIsTheTopOfItsTreeAndHasNoMouseSenderBeforeItsNativeWindow)
{
    auto window = Window::create(Window::Ptr(), 0);
    EXPECT_EQ(window->getParent(), nullptr);
    EXPECT_EQ(window->getRoot(), window);
    EXPECT_EQ(window->getRootPane()->getParent(), window);
    // Adding a listener this early yields an unconnected connection, because the creator that
    // would send the events is still null, as the next check shows.
    EXPECT_FALSE(window->addMouseListener([](void*, const events::MouseEvent&) {}).connected());
    EXPECT_EQ(window->getWindowImpl()->getMouseEventCreator(), nullptr);
}

TEST_F(Windows, threadIdIsTheConstructingThreadsOnEveryThread)
{
    auto window = Window::create(Window::Ptr(), 0);
    auto panel = Panel::create();
    window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(panel)));
    std::thread::id fromOther;
    // The join comes before the comparison, so fromOther is fully written when this thread reads
    // it.
    std::thread([&] { fromOther = window->getThreadId(); }).join();
    EXPECT_EQ(fromOther, std::this_thread::get_id());
    EXPECT_EQ(panel->getThreadId(), std::this_thread::get_id());
}

TEST_F(Windows, aComponentFindsTheNearestWindowAndRootPaneAboveItAndTheOutermostRootPane)
{
    auto window = FramedWindow::create(Window::Ptr());
    auto panel = Panel::create();
    auto leaf = Panel::create();
    window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(panel)));
    // A root pane of its own inside the window's, as an editor drawn off screen holds one.
    auto inner = RootPane::create(nullptr);
    panel->add(ComponentRef(std::static_pointer_cast<AComponent>(inner)));
    inner->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(leaf)));
    EXPECT_EQ(leaf->getFirstContainer<Window>(), std::static_pointer_cast<Window>(window));
    EXPECT_EQ(leaf->getFirstContainer<RootPane>(), inner);
    // getFirstContainer stops at the first match going up, which is inner, whereas getRootPane
    // goes on past it to the window's own pane.
    EXPECT_EQ(leaf->getRootPane(), window->getRootPane());
    EXPECT_EQ(inner->getFirstContainer<RootPane>(), inner);  // a container finds itself
    EXPECT_EQ(window->getFirstContainer<Window>(), std::static_pointer_cast<Window>(window));
    auto alone = Panel::create();
    EXPECT_EQ(alone->getFirstContainer<Window>(), nullptr);
    EXPECT_EQ(alone->getFirstContainer<RootPane>(), nullptr);
    EXPECT_EQ(alone->getRootPane(), nullptr);
    // The look is taken off through the process-wide UIManager while inner is still alive.
    ui::UIManager::instance().removeLookAndFeel(inner);
}

TEST(WindowToolkitDefaults, prototypeSingletonAndGlobalProperties)
{
    auto* toolkit = WindowToolkit::getDefaultToolkit();
    EXPECT_EQ(WindowToolkit::getDefaultToolkit(), toolkit);
    auto prototype = toolkit->getMouseEventCreatorPrototype();
    EXPECT_EQ(toolkit->getMouseEventCreatorPrototype(), prototype);
    auto mine = events::MouseEventCreator::create();
    toolkit->setMouseEventCreatorPrototype(mine);
    EXPECT_EQ(toolkit->getMouseEventCreatorPrototype(), mine);
    // The toolkit is shared by the whole process, so the first prototype is put back for tests
    // that run later.
    toolkit->setMouseEventCreatorPrototype(prototype);
    EXPECT_EQ(WindowToolkit::getGlobalProperty("win32.hinstance"), nullptr);
    WindowToolkit::setGlobalProperty("test.key", vardun::com::ArbitraryType::create(3));
    // Starts at 0, so the 3 checked below can only have come from the stored property.
    int value = 0;
    EXPECT_TRUE(vardun::com::ArbitraryType::get(WindowToolkit::getGlobalProperty("test.key"), value));
    EXPECT_EQ(value, 3);
}

}  // namespace
}  // namespace toolkit_test
