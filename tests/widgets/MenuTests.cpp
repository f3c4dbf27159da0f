// Menus through real toolkit windows: page "menus" of the gallery, its context
// popup opened by a right press, entries driven through the popup windows' own
// mouse event creators, the submenu delay on the stepped clock, and where
// popups land on the screen (XGetGeometry of their windows). Presses outside
// the menus and the flips at the screen's edges need real X input on a screen
// of known size: MenuRealInputTests.cpp.

#include <algorithm>
#include <stdexcept>

#include "WidgetSupport.h"
#include "XGeometrySupport.h"
#include "toolkit/WindowToolkitSupport.h"
#include "tools/gallery/MenuPages.h"
#include "vardun/tavik/components/menus/MenuSelectionManager.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicMenuItemUI.h"
#include "vardun/tavik/components/windows/Window.h"

namespace widgets_test {

namespace {

using vardun::tavik::components::ui::UIManager;

/// The top left corner of a native window on the screen, as the X server has
/// it.
Point2D serverOrigin(_XDisplay *display, const ToolkitWindow::Ptr &window) {
  int x = 0, y = 0;
  if (!window ||
      !serverWindowOrigin(display, gallery::nativeWindowId(window), x, y))
    return Point2D(NONE, NONE);
  return Point2D(x, y);
}

class Menus : public WindowFixture {
protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    MenuSelectionManager::defaultManager().clearSelectedPath();
    page = gallery::buildMenusPage(
        Point2D(40, 40),
        [this](const std::string &line) { lines.push_back(line); });
    page.window->open();
    windows.push_back(page.window);
    ASSERT_TRUE(pumpUntil([&] { return page.window->isOpen(); }))
        << "the menus page did not open";
    mouse = mouseOf(page.window);
    ASSERT_NE(mouse, nullptr);
  }
  void TearDown() override {
    MenuSelectionManager::defaultManager().clearSelectedPath();
    if (page.more)  // a SetUp that stopped early (no display) made no page
      for (const auto &popup : {page.popup, page.more->getPopupMenu()})
        if (popup && popup->getWindow())
          windows.push_back(popup->getWindow());
    WindowFixture::TearDown();
  }
  void pumpOnce() override {
    toolkit()->pump();
    if (!stepped)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  /// Right press at `p` in the page window: opens the context menu there.
  void rightPress(const Point2D &p) {
    mouse->createPressEvent(p.x, p.y, 2);
    mouse->createReleaseEvent(p.x, p.y, 2);
  }
  void openAt(const Point2D &p) {
    rightPress(p);
    ASSERT_TRUE(pumpUntil([&] { return page.popup->isPopupVisible(); }))
        << "the context menu did not open";
  }
  /// `entry`'s centre in its popup window's coordinates, with that window's
  /// mouse.
  events::MouseEventCreator *popupMouse(const PopupMenu::Ptr &popup) {
    return mouseOf(popup->getWindow());
  }
  Point2D entryCentre(const PopupMenu::Ptr &popup,
                      const AComponent::Ptr &entry) {
    return inWindow(popup->getWindow(), entry, centreOf(entry));
  }
  void hover(const PopupMenu::Ptr &popup, const AComponent::Ptr &entry) {
    const Point2D p = entryCentre(popup, entry);
    // A popup window keeps its pointer state from its last opening: leave
    // first.
    popupMouse(popup)->createMoveEvent(-10, -10);
    popupMouse(popup)->createMoveEvent(p.x, p.y);
  }
  void click(const PopupMenu::Ptr &popup, const AComponent::Ptr &entry) {
    hover(popup, entry);
    const Point2D p = entryCentre(popup, entry);
    popupMouse(popup)->createPressEvent(p.x, p.y, 1);
    popupMouse(popup)->createReleaseEvent(p.x, p.y, 1);
  }
  std::string path() const {
    std::ostringstream out;
    out << MenuSelectionManager::defaultManager().getSelectedPath();
    return out.str();
  }
  /// Opens the submenu of "More" by hovering it and waiting out its delay in
  /// real time.
  void openSubmenu() {
    hover(page.popup, page.more);
    ASSERT_TRUE(pumpUntil([&] {
      return page.more->getPopupMenu()->isPopupVisible();
    })) << "the submenu did not open";
  }

  /// Notes "copy" or "paste" and the type of every mouse event the two
  /// entries get into `seen` while the connections live.
  std::vector<boost::signals2::scoped_connection> listenToCopyAndPaste() {
    std::vector<boost::signals2::scoped_connection> connections;
    for (const auto &[who, entry] :
         {std::pair{std::string("copy"), page.copy},
          std::pair{std::string("paste"), page.paste}})
      connections.emplace_back(entry->addMouseListener(
          [this, who = who](void *, const events::MouseEvent &event) {
            seen.push_back(who + std::to_string(event.getType()));
          }));
    return connections;
  }

  gallery::MenusPage page;
  events::MouseEventCreator *mouse = nullptr;
  std::vector<std::string> seen;
  bool stepped = false;
};

TEST_F(Menus,
       aRightPressOpensTheContextMenuAtItsScreenPointAndPrintsItsEntries) {
  const Point2D at(60, 50);
  openAt(at);
  const Point2D expected = page.window->convertPointToScreen(at);
  EXPECT_EQ(serverOrigin(display, page.popup->getWindow()), expected);
  EXPECT_EQ(page.popup->getWindow()->getParentWindow(), page.window);
  EXPECT_EQ(path(), page.popup->AComponent::toString());
  // The entries are stacked top to bottom and printed with their screen places.
  EXPECT_LT(page.copy->getY(), page.paste->getY());
  EXPECT_LT(page.paste->getY(), page.more->getY());
  const auto line =
      std::find_if(lines.begin(), lines.end(), [](const std::string &l) {
        return l.rfind("layout Copy ", 0) == 0;
      });
  EXPECT_NE(line, lines.end());
}

TEST_F(Menus, hoveringTheMenuOpensItsSubmenuAfterHalfASecond) {
  openAt(Point2D(60, 50));
  {
    toolkit_test::SteppedClock clock;
    stepped = true;
    hover(page.popup, page.more);
    EXPECT_EQ(MenuSelectionManager::defaultManager().getSelectedPath().size(),
              2u)
        << path();
    pumpOnce(); // the timer starts
    clock.advanceMs(490);
    for (int i = 0; i < 20; ++i)
      pumpOnce();
    EXPECT_FALSE(page.more->getPopupMenu()->isPopupVisible())
        << "opened before its delay";
    clock.advanceMs(20);
    EXPECT_TRUE(pumpUntil([&] {
      return MenuSelectionManager::defaultManager().getSelectedPath().size() ==
             3u;
    })) << "the submenu did not join the path after the delay";
    pumpOnce();          // the deferred native opening starts its wait
    clock.advanceMs(60); // and ends
    ASSERT_TRUE(pumpUntil([&] {
      return page.more->getPopupMenu()->isPopupVisible();
    })) << "no submenu after the delay";
    stepped = false;
  } // the real clock again
  // The submenu opens to the right of its entry, 15 down from its top.
  const Point2D morePos = page.more->convertPointToScreen(Point2D(0, 0));
  EXPECT_EQ(serverOrigin(display, page.more->getPopupMenu()->getWindow()),
            Point2D(morePos.x + page.more->getWidth() + 150, morePos.y + 15));
  // Hovering an entry of the submenu extends the path; back on "Copy" the
  // submenu closes.
  hover(page.more->getPopupMenu(), page.alpha);
  EXPECT_EQ(MenuSelectionManager::defaultManager().getSelectedPath().size(),
            4u);
  EXPECT_TRUE(
      MenuSelectionManager::defaultManager().isComponentPartOfCurrentMenu(
          page.more));
  EXPECT_FALSE(
      MenuSelectionManager::defaultManager().isComponentPartOfCurrentMenu(
          page.alpha));
  hover(page.popup, page.copy);
  EXPECT_EQ(MenuSelectionManager::defaultManager().getSelectedPath().size(),
            2u);
  EXPECT_TRUE(
      pumpUntil([&] { return !page.more->getPopupMenu()->isPopupVisible(); }));
}

TEST_F(Menus, aTimerThatFiresAfterAnotherEntryWasSelectedOpensNothing) {
  openAt(Point2D(60, 50));
  toolkit_test::SteppedClock clock;
  stepped = true;
  hover(page.popup, page.more);
  pumpOnce();
  hover(page.popup, page.copy);
  clock.advanceMs(600);
  for (int i = 0; i < 20; ++i)
    pumpOnce();
  stepped = false;
  EXPECT_FALSE(page.more->getPopupMenu()->isPopupVisible());
}

TEST_F(Menus, anItemClickRunsItsCallbackAndOneEventThenClosesEverything) {
  struct Case {
    const char *name;
    bool submenu;
    bool throwing;
  };
  for (const Case c :
       {Case{"root item", false, false}, Case{"submenu item", true, false},
        Case{"throwing listener", true, true}}) {
    openAt(Point2D(60, 50));
    if (c.submenu)
      openSubmenu();
    if (HasFatalFailure())
      return;
    const auto popup = c.submenu ? page.more->getPopupMenu() : page.popup;
    const auto item = c.submenu ? page.alpha : page.copy;
    int callbacks = 0;
    int events = 0;
    bool windowEnabledDuringEvent = true;
    item->action = [&] { ++callbacks; };
    auto connection =
        item->addActionListener([&](void *, const events::ActionEvent &event) {
          ++events;
          EXPECT_EQ(event.getSource().get(), item.get());
          windowEnabledDuringEvent = popup->getWindow()->isEnabled();
          if (c.throwing)
            throw std::runtime_error("listener failed");
        });
    bool thrown = false;
    try {
      click(popup, item);
    } catch (const std::runtime_error &) {
      thrown = true;
    }
    connection.disconnect();
    item->action = nullptr;
    EXPECT_EQ(thrown, c.throwing) << c.name;
    EXPECT_EQ(callbacks, 1) << c.name;
    EXPECT_EQ(events, 1) << c.name;
    EXPECT_FALSE(windowEnabledDuringEvent) << c.name;
    EXPECT_TRUE(popup->getWindow()->isEnabled()) << c.name;
    EXPECT_EQ(path(), "{}") << c.name;
    EXPECT_TRUE(pumpUntil([&] {
      return !page.popup->isPopupVisible() &&
             !page.more->getPopupMenu()->isPopupVisible();
    })) << c.name
        << ": popups stayed mapped";
  }
}

TEST_F(Menus, aClosedPopupAndItsWindowGoWithThePopupsLastOwner) {
  openAt(Point2D(60, 50));
  const std::weak_ptr<PopupMenu> popup = page.popup;
  const std::weak_ptr<Window> window = page.popup->getWindow();
  MenuSelectionManager::defaultManager().clearSelectedPath();
  ASSERT_TRUE(pumpUntil([&] { return !page.popup->isPopupVisible(); }))
      << "the context menu stayed open";
  page.popup.reset();
  EXPECT_TRUE(popup.expired()) << "the popup's window keeps the popup";
  EXPECT_TRUE(window.expired()) << "the popup and its window hold each other";
}

TEST_F(Menus, thePointerMovingBetweenSiblingsIsRoutedAsExitedEnteredMoved) {
  openAt(Point2D(60, 50));
  auto &manager = MenuSelectionManager::defaultManager();
  const auto listening = listenToCopyAndPaste();
  hover(page.popup, page.copy);
  seen.clear();
  const Point2D onPaste =
      page.paste->convertPointToScreen(centreOf(page.paste));
  manager.processMouseEvent(
      events::MouseEvent(page.area, page.area->convertPointFromScreen(onPaste),
                         0, events::TAVIK_MOUSE_MOVED));
  EXPECT_EQ(seen, (std::vector<std::string>{"copy8", "paste4", "paste16"}));
  EXPECT_EQ(manager.componentForPoint(
                page.area, page.area->convertPointFromScreen(onPaste)),
            page.paste);
  // With a button held an entered event is dropped; a point on the far edge is
  // outside.
  seen.clear();
  manager.processMouseEvent(
      events::MouseEvent(page.area, page.area->convertPointFromScreen(onPaste),
                         1, events::TAVIK_MOUSE_ENTERED));
  EXPECT_TRUE(seen.empty());
  const Point2D farEdge =
      page.popup->convertPointToScreen(Point2D(page.popup->getWidth(), 1));
  EXPECT_EQ(manager.componentForPoint(
                page.area, page.area->convertPointFromScreen(farEdge)),
            nullptr);
}

TEST_F(Menus, anEventFromASourceThatIsNotShowingIsRoutedNowhere) {
  openAt(Point2D(60, 50));
  hover(page.popup, page.copy);
  auto &manager = MenuSelectionManager::defaultManager();
  const std::string before = path();
  const auto listening = listenToCopyAndPaste();
  const Point2D onPaste =
      page.paste->convertPointToScreen(centreOf(page.paste));
  // A panel in no window (its points are taken as screen points) and the
  // page's work area while hidden; each names a point on "Paste".
  const auto detached = Panel::create();
  detached->setBounds(Rectangle(0, 0, 10, 10));
  struct Case {
    const char *name;
    AComponent::Ptr source;
    bool hideArea;
  };
  for (const Case &c :
       {Case{"in no window", detached, false},
        Case{"hidden", page.area, true}}) {
    const Point2D at = c.source->convertPointFromScreen(onPaste);
    ASSERT_EQ(manager.componentForPoint(c.source, at), page.paste) << c.name;
    page.area->setVisible(!c.hideArea);
    ASSERT_FALSE(c.source->isShowing()) << c.name;
    seen.clear();
    for (const int type : {events::TAVIK_MOUSE_MOVED, events::TAVIK_MOUSE_PRESSED,
                           events::TAVIK_MOUSE_RELEASED})
      manager.processMouseEvent(events::MouseEvent(c.source, at, 1, type));
    EXPECT_TRUE(seen.empty()) << c.name << ": " << seen.size() << " events";
    EXPECT_EQ(path(), before) << c.name;
  }
  // Showing again, the same events reach the entry under the point.
  page.area->setVisible(true);
  ASSERT_TRUE(page.area->isShowing());
  seen.clear();
  manager.processMouseEvent(events::MouseEvent(
      page.area, page.area->convertPointFromScreen(onPaste), 0,
      events::TAVIK_MOUSE_MOVED));
  EXPECT_EQ(seen, (std::vector<std::string>{"copy8", "paste4", "paste16"}));
}

TEST(MenuEntries, aMenuPublishesItsDelayAndStoresTheOffsetsOnInstall) {
  auto menu = Menu::create("m");
  EXPECT_EQ(menu->getDelay(), 500);
  EXPECT_EQ(menu->getName(), "MenuItem");
  EXPECT_EQ(menu->getPopupMenu()->getInvoker(), menu);
  EXPECT_FALSE(menu->isPopupMenuVisible());
  int hidings = 0;
  menu->getPopupMenu()->HidingSender::addEventListener(
      [&](void *, const popupEvents::BeforeHidingEvent &) { ++hidings; });
  menu->getPopupMenu()->hide();
  EXPECT_EQ(hidings, 1);
  ui::basic::BasicMenuUI<DefaultButtonModell> delegate;
  delegate.installUI(*menu);
  int x = 0;
  EXPECT_TRUE(UIManager::instance().getProperty("Menu.submenuPopupOffsetX", x));
  EXPECT_EQ(x, 150);
}

TEST(MenuEntries, aPopupListsOnlyItsMenuElements) {
  auto popup = PopupMenu::create(nullptr);
  auto a = MenuItem::create("a");
  auto b = Menu::create("b");
  popup->add(ComponentRef(
      std::static_pointer_cast<AComponent>(Label::create("title"))));
  popup->add(ComponentRef(std::static_pointer_cast<AComponent>(a)));
  popup->add(ComponentRef(std::static_pointer_cast<AComponent>(b)));
  MenuPath subs;
  popup->getSubElements(subs);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0]->getComponent(), a);
  EXPECT_EQ(subs[1]->getComponent(), b);
  EXPECT_EQ(popup->getName(), "PopupMenu");
}

} // namespace
} // namespace widgets_test
