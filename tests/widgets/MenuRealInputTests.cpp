// Page "menus" under real X input (XTest) on an X server of the test's own with an 800 x 600 screen:
// the pointer is that server's alone and the screen's size is known, so presses land where the test
// says and popups meet the screen's edges where it puts them. What the tests read back is the X
// server's: where popup windows lie (XGetGeometry) and whether they are mapped.

#include <optional>
#include <ostream>
#include <stdexcept>

#include "WidgetSupport.h"
#include "XGeometrySupport.h"
#include "support/PrivateXServer.h"
#include "tools/gallery/MenuPages.h"
#include "vardun/tavik/components/menus/MenuSelectionManager.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace widgets_test {
namespace {

class MenusUnderRealInput : public PrivateServerWindowFixture {
protected:
    void SetUp() override
    {
        PrivateServerWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        MenuSelectionManager::defaultManager().clearSelectedPath();
        page = gallery::buildMenusPage(Point2D(40, 40), [this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override
    {
        MenuSelectionManager::defaultManager().clearSelectedPath();
        for (const auto& popup : {page.popup, submenu()})
            if (popup && popup->getWindow())
                windows.push_back(popup->getWindow());
        PrivateServerWindowFixture::TearDown();
    }

    PopupMenu::Ptr submenu() const { return page.more ? page.more->getPopupMenu() : nullptr; }

    /// Opens `window` and waits until the server shows it under the pointer at `probe`.
    void showWindow(const ToolkitWindow::Ptr& window, const Point2D& probe)
    {
        window->open();
        windows.push_back(window);
        ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); })) << "a window did not open";
        // XTest input before the window is mapped would go to the root window.
        ASSERT_TRUE(pumpUntil([&] { return movePointer(display, int(probe.x), int(probe.y)) == id(window); }))
            << "a window never showed under the pointer";
    }
    /// The page's window with its client area (and its work area) at `bounds`.
    void openPage(const Rectangle& bounds)
    {
        page.window->setWindowBounds(bounds);
        page.area->setBounds(Rectangle(0, 0, bounds.getWidth(), bounds.getHeight()));
        showWindow(page.window, bounds.getOrigin() + Point2D(5, 5));
        pumpFor(60);
    }

    static unsigned long id(const ToolkitWindow::Ptr& window) { return window ? gallery::nativeWindowId(window) : 0; }
    /// Where the server has the popup's window; (-1, -1) when it has none.
    Point2D serverOrigin(const PopupMenu::Ptr& popup) const
    {
        int x = -1, y = -1;
        if (!serverWindowOrigin(display, id(popup->getWindow()), x, y))
            return Point2D(-1, -1);
        return Point2D(x, y);
    }
    /// Open as the toolkit has it and mapped as the server has it.
    bool shown(const PopupMenu::Ptr& popup) const
    {
        return popup->isPopupVisible() && serverWindowViewable(display, id(popup->getWindow()));
    }
    bool closed(const PopupMenu::Ptr& popup) const
    {
        return !popup->isPopupVisible() && !serverWindowViewable(display, id(popup->getWindow()));
    }

    void moveTo(const Point2D& screen) { movePointer(display, int(screen.x), int(screen.y)); }
    void clickAt(const Point2D& screen, unsigned button)
    {
        moveTo(screen);
        pointerButton(display, button, true);
        pointerButton(display, button, false);
    }
    static Point2D onScreen(const AComponent::Ptr& component)
    {
        return component->convertPointToScreen(centreOf(component));
    }

    /// A right click at `screen` in the page: the context menu opens with its corner there.
    void openContextMenuAt(const Point2D& screen)
    {
        clickAt(screen, 3);
        ASSERT_TRUE(pumpUntil([&] { return shown(page.popup) && serverOrigin(page.popup) == screen; }))
            << "the context menu did not open at " << screen << " (it lies at " << serverOrigin(page.popup) << ")";
    }
    /// Points at "More" across the title, as a hand on the mouse would from the menu's corner, and
    /// waits out its delay on the real clock. (A popup window keeps what was under the pointer when
    /// the pointer last left it: jumping straight back onto that entry would enter nothing.)
    void openSubmenu()
    {
        moveTo(onScreen(page.title));
        moveTo(onScreen(page.more));
        ASSERT_TRUE(pumpUntil([&] { return shown(submenu()); })) << "the submenu did not open";
    }
    /// A left click at `screen`, away from the menus: they close.
    void closeByPressAt(const Point2D& screen)
    {
        clickAt(screen, 1);
        ASSERT_TRUE(pumpUntil([&] { return path() == "{}" && closed(page.popup) && closed(submenu()); }))
            << "a press at " << screen << " left the menus open: " << path();
    }
    static std::string path()
    {
        std::ostringstream out;
        out << MenuSelectionManager::defaultManager().getSelectedPath();
        return out.str();
    }
    bool printed(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    gallery::MenusPage page;
};

TEST_F(MenusUnderRealInput, aPressInAnyOfOurWindowsOutsideTheMenusClosesThemAndOneOnThemDoesNot)
{
    openPage(Rectangle(40, 40, gallery::MenusPage::kWidth, gallery::MenusPage::kHeight));
    // Beside the page another window of ours, and below that one a window that is not ours (a host's).
    auto other = FramedWindow::create(ToolkitWindow::Ptr());
    other->setWindowBounds(Rectangle(460, 40, 200, 150));
    showWindow(other, Point2D(465, 45));
    const unsigned long foreign = createForeignWindow(display, 460, 300, 200, 150);
    ASSERT_NE(foreign, 0u);
    const auto sub = submenu();
    auto openBoth = [&] {
        openContextMenuAt(Point2D(100, 80));
        openSubmenu();
    };

    // On the menus: a click on the context menu's title, then a press held on an entry of the submenu.
    openBoth();
    if (HasFatalFailure())
        return;
    auto& manager = MenuSelectionManager::defaultManager();
    const MenuPath open = manager.getSelectedPath();
    ASSERT_EQ(open.size(), 3u) << path();
    clickAt(onScreen(page.title), 1);
    pumpFor(150);
    EXPECT_EQ(manager.getSelectedPath(), open) << "a click on the context menu's title closed the menus: " << path();
    EXPECT_TRUE(shown(page.popup) && shown(sub));
    moveTo(onScreen(page.alpha));
    ASSERT_TRUE(pumpUntil([&] { return manager.getSelectedPath().size() == 4u; }))
        << "pointing at \"Alpha\" did not select it: " << path();
    pointerButton(display, 1, true);
    pumpFor(150);
    EXPECT_EQ(manager.getSelectedPath().size(), 4u)
        << "a press on an entry closed the menus: " << path();
    EXPECT_TRUE(shown(page.popup) && shown(sub));
    pointerButton(display, 1, false);  // the release over the entry is its click
    EXPECT_TRUE(pumpUntil([&] { return printed("action Alpha") && path() == "{}" && closed(page.popup) && closed(sub); }))
        << "the click on \"Alpha\" did not run its action and close the menus";

    struct Case {
        const char* name;
        Point2D at;
        bool closes;
    };
    for (const Case& c : {Case{"a window that is not ours", Point2D(560, 375), false},
                          Case{"another window of ours", Point2D(560, 115), true},
                          Case{"the invoker's window, beside the menus", Point2D(60, 280), true}}) {
        if (path() == "{}")
            openBoth();
        if (HasFatalFailure())
            break;
        clickAt(c.at, 1);
        if (c.closes) {
            EXPECT_TRUE(pumpUntil([&] { return path() == "{}" && closed(page.popup) && closed(sub); }))
                << c.name << ": the menus stayed open (" << path() << ")";
        } else {
            pumpFor(150);
            EXPECT_EQ(manager.getSelectedPath(), open) << c.name << ": " << path();
            EXPECT_TRUE(shown(page.popup) && shown(sub)) << c.name;
        }
    }
    destroyForeignWindow(display, foreign);
}

TEST_F(MenusUnderRealInput, anEntryWhoseActionThrowsStillClosesTheMenus)
{
    openPage(Rectangle(40, 40, gallery::MenusPage::kWidth, gallery::MenusPage::kHeight));
    int tries = 0;
    page.alpha->action = [&tries] {
        ++tries;
        throw std::runtime_error("the entry's action failed");
    };
    openContextMenuAt(Point2D(100, 80));
    openSubmenu();
    if (HasFatalFailure())
        return;
    moveTo(onScreen(page.alpha));
    ASSERT_TRUE(pumpUntil([&] { return MenuSelectionManager::defaultManager().getSelectedPath().size() == 4u; }))
        << "pointing at \"Alpha\" did not select it: " << path();
    clickAt(onScreen(page.alpha), 1);
    EXPECT_TRUE(pumpUntil([&] { return tries == 1 && path() == "{}" && closed(page.popup) && closed(submenu()); }))
        << "a throwing action left the menus open: " << path();
    EXPECT_TRUE(page.window->isEnabled());
    // The menus work on: the next one opens and its entry acts.
    page.alpha->action = nullptr;
    openContextMenuAt(Point2D(100, 80));
    openSubmenu();
    if (HasFatalFailure())
        return;
    moveTo(onScreen(page.alpha));
    clickAt(onScreen(page.alpha), 1);
    EXPECT_TRUE(pumpUntil([&] { return printed("action Alpha") && path() == "{}"; }));
}

/// The submenu's origin beside "More" (offsets 150 across and 15 down of the basic look) at the
/// screen's edges. Expected places are worked out from the server's geometry of the popups.
TEST_F(MenusUnderRealInput, theSubmenuOpensBesideItsMenuAndFlipsOnlyWhereItDoesNotFit)
{
    const Dimension screen = toolkit()->getScreenSize();
    ASSERT_EQ(screen, Dimension(800, 600)) << "the toolkit's screen is not the X screen";
    openPage(Rectangle(0, 0, screen.width, screen.height));
    const auto sub = submenu();

    // Where "More" lies in the context menu, from one opening that leaves the submenu unopened.
    openContextMenuAt(Point2D(100, 100));
    if (HasFatalFailure())
        return;
    const Point2D moreInPopup = inWindow(page.popup->getWindow(), page.more, Point2D(0, 0));
    const Coordinate w = page.more->getWidth();
    const Coordinate h = page.more->getHeight();
    ASSERT_GT(w, 0);
    closeByPressAt(Point2D(screen.width - 10, screen.height - 10));
    if (HasFatalFailure())
        return;
    ASSERT_EQ(sub->getWidth(), 0) << "the submenu was laid out before it first opened";

    // Where "More" is put on the screen: 40 from the left or top edge, or 5 from the right or bottom.
    const Coordinate left = 40 + moreInPopup.x;
    const Coordinate top = 40 + moreInPopup.y;
    const Coordinate right = screen.width - w - 5;
    const Coordinate bottom = screen.height - h - 5;
    struct Case {
        const char* name;
        Point2D more;
        bool flipsLeft;
        bool flipsUp;
    };
    const Case cases[] = {
        // The first opening: the submenu has not been laid out and is placed by its preferred size.
        {"not laid out, bottom right", Point2D(right, bottom), true, true},
        {"top left: right and down", Point2D(left, top), false, false},
        {"top right: left flip", Point2D(right, top), true, false},
        {"bottom left: up flip", Point2D(left, bottom), false, true},
        {"bottom right: both", Point2D(right, bottom), true, true},
    };
    for (const Case& c : cases) {
        openContextMenuAt(c.more - moreInPopup);
        openSubmenu();
        if (HasFatalFailure())
            return;
        const Point2D more = serverOrigin(page.popup) + moreInPopup;
        Point2D expected(-1, -1);
        const bool placed = pumpUntil([&] {
            int pmWidth = 0, pmHeight = 0;
            if (!serverWindowSize(display, id(sub->getWindow()), pmWidth, pmHeight))
                return false;
            expected = Point2D(c.flipsLeft ? more.x - 150 - pmWidth : more.x + w + 150,
                               c.flipsUp ? more.y + h - 15 - pmHeight : more.y + 15);
            return serverOrigin(sub) == expected;
        });
        EXPECT_TRUE(placed) << c.name << ": the submenu lies at " << serverOrigin(sub) << ", not at " << expected;
        closeByPressAt(Point2D(c.more.x < screen.width / 2 ? screen.width - 10 : 10,
                               c.more.y < screen.height / 2 ? screen.height - 10 : 10));
        if (HasFatalFailure())
            return;
    }
}

/// The menus of a window that is smaller than the screen stay inside it: opened near its bottom
/// right corner, the context menu and its submenu move up and left until they fit; opened where
/// they fit, they lie where they were put.
TEST_F(MenusUnderRealInput, menusOpenedNearTheWindowsEdgesMoveUpAndLeftToStayInsideIt)
{
    const Rectangle bounds(40, 40, gallery::MenusPage::kWidth, gallery::MenusPage::kHeight);
    openPage(bounds);
    const auto sub = submenu();
    // The popup's outer box: its client area and the server's one-pixel border around it.
    const auto serverBox = [this](const PopupMenu::Ptr& popup) {
        int x = -1, y = -1, width = 0, height = 0;
        if (!serverWindowOrigin(display, id(popup->getWindow()), x, y) ||
            !serverWindowSize(display, id(popup->getWindow()), width, height))
            return Rectangle();
        return Rectangle(x, y, width + 2, height + 2);
    };
    const auto inside = [&bounds](const Rectangle& box) {
        return box.isSet() && box.getX() >= bounds.getX() && box.getY() >= bounds.getY() &&
               box.getFarCorner().x <= bounds.getFarCorner().x && box.getFarCorner().y <= bounds.getFarCorner().y;
    };
    const auto describe = [](const Rectangle& box) {
        std::ostringstream out;
        out << box;
        return out.str();
    };

    // Where they fit: the context menu's corner at the click.
    openContextMenuAt(Point2D(60, 60));
    if (HasFatalFailure())
        return;
    closeByPressAt(Point2D(390, 290));
    if (HasFatalFailure())
        return;

    // A click 10 pixels from the window's bottom right corner.
    const Point2D corner = bounds.getFarCorner() - Point2D(10, 10);
    clickAt(corner, 3);
    ASSERT_TRUE(pumpUntil([&] { return shown(page.popup); })) << "the context menu did not open";
    Rectangle menu;
    EXPECT_TRUE(pumpUntil([&] { return inside(menu = serverBox(page.popup)); }))
        << "the context menu lies at " << describe(menu) << ", past the window " << describe(bounds);
    EXPECT_LT(menu.getX(), corner.x) << "it was not moved left";
    EXPECT_LT(menu.getY(), corner.y) << "it was not moved up";
    openSubmenu();
    if (HasFatalFailure())
        return;
    Rectangle submenuBox;
    EXPECT_TRUE(pumpUntil([&] { return inside(submenuBox = serverBox(sub)); }))
        << "the submenu lies at " << describe(submenuBox) << ", past the window " << describe(bounds);
    closeByPressAt(Point2D(60, 280));
}

}  // namespace
}  // namespace widgets_test
