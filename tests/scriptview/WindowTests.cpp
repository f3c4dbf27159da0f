// Script list windows and script menus under real X input: rows added later on the window thread,
// buttons and menu entries clicked through XTest, the window closed when its table is collected.

#include <cairo.h>

#include <chrono>

#include "ScriptViewRig.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"

namespace corvane::test {
namespace {

using vardun::tavik::components::AComponent;
using vardun::tavik::components::Button;
using vardun::tavik::components::MenuItem;
using vardun::tavik::components::PopupMenu;

// Runs Lua scripts that build list windows and menus, works them with X input and reads the
// outcome back from script globals. A test sets the scene with run, finds the component behind a
// script object by walking the component tree, turns it into a screen point with onScreen and
// clicks there. The effect arrives through the event loop, so the tests pump until a global or a
// menu's visibility changes before they check further.
class ScriptWindows : public ScriptViewRig {
protected:
    /// A left click on a shown menu entry, reached across the menu as a hand would (a popup keeps
    /// what was under the pointer when it last left it).
    void choose(const std::shared_ptr<PopupMenu>& menu, const std::string& text)
    {
        pumpFor(100);
        const auto entry = find<MenuItem>(menu, text);
        // ASSERT_TRUE returns from this helper alone, which is why choose gives back void. The
        // calling test runs on after a missing entry and has to wait for the action's effect
        // itself.
        ASSERT_TRUE(entry) << "no entry " << text;
        moveTo(onScreen(menu->AContainer::getComponent(0)));
        click(onScreen(entry), 1);
    }

    // Looks at the component itself before its children, so a list is returned as soon as it is
    // met. A null component fails both casts and gives null.
    static std::shared_ptr<vardun::tavik::components::List<std::string>> findList(const std::shared_ptr<AComponent>& component)
    {
        if (auto found = std::dynamic_pointer_cast<vardun::tavik::components::List<std::string>>(component))
            return found;
        if (auto container = std::dynamic_pointer_cast<vardun::tavik::components::AContainer>(component))
            for (int i = 0; i < container->getComponentCount(); ++i)
                if (auto found = findList(container->getComponent(i)))
                    return found;
        return nullptr;
    }

    /// The first child of `container` (depth first) that is a T with `text`.
    template <class T>
    static std::shared_ptr<T> find(const std::shared_ptr<AComponent>& component, const std::string& text)
    {
        // Type and text both have to fit, and the text exactly. A T with another text doesn't end
        // the search; if it is a container, its children are tried next.
        if (auto found = std::dynamic_pointer_cast<T>(component); found && found->getText() == text)
            return found;
        if (auto container = std::dynamic_pointer_cast<vardun::tavik::components::AContainer>(component))
            for (int i = 0; i < container->getComponentCount(); ++i)
                if (auto found = find<T>(container->getComponent(i), text))
                    return found;
        return nullptr;
    }
};

TEST_F(ScriptWindows, AListWindowFillsLaterRunsItsButtonsAndClosesWhenCollected)
{
    // Read before the script runs. Taken afterwards, a slow run could eat part of the delay and
    // the 50 ms check below would fail though the rows came on time.
    const auto beforeAdd = std::chrono::steady_clock::now();
    // The newline in the first add makes two rows, alpha and beta, and the number 7 a third, hence
    // the wait for 3. right_after is set in the same chunk as the adds, before anything is pumped.
    run("w = kel.view:createListWindow()\n"
        "w:setTitle('Script list')\n"
        "w:setSize(320, 240)\n"
        "w:setLocation(200, 120)\n"
        "w:add('alpha\\nbeta')\n"
        "w:add(7)\n"
        "right_after = w:getNumElements()\n"
        "clicks = 0\n"
        "w:addButton('count', 'clicks = clicks + 1')\n"
        "w:addButton('fail', 'error(\"boom\")')\n"
        "w:addSelectionListener('picked = w:getSelection() .. \"@\" .. w:getSelectedIndex()')\n"
        "w:addCloseListener('closed = (closed or 0) + 1')\n"
        "w:open()");
    EXPECT_EQ(global("right_after"), "0") << "rows come after the call returned";
    EXPECT_EQ(eval("w:getTitle()"), "Script list");
    ASSERT_TRUE(pumpUntil([&] { return eval("w:getNumElements()") == "3"; })) << "the rows never came";
    // Posted with the list window's delay: not one pass of the window thread later, but 50 ms on.
    EXPECT_GE(std::chrono::steady_clock::now() - beforeAdd, std::chrono::milliseconds(50)) << "the rows came at once";
    EXPECT_EQ(eval("w:getElementAt(1) .. w:getElementAt(2) .. w:getElementAt(3)"), "alphabeta7");
    // Rows count from 1 for scripts, so index 0 with an empty selection means that nothing is
    // picked.
    EXPECT_EQ(eval("w:getSelectedIndex() .. '/' .. w:getSelection() .. '/'"), "0//");
    EXPECT_EQ(message("w:getElementAt(4)"), "failed: out of bounds");

    // The buttons, found in the open windows of ours, are clicked under real input.
    std::shared_ptr<Button> count, fail;
    // The entries are weak references, so a window that has gone meanwhile fails to lock and is
    // skipped. The null checks keep the first button found.
    for (const auto& candidate : vardun::tavik::components::Window::getOpenWindows()) {
        if (auto locked = candidate.lock()) {
            if (!count)
                count = find<Button>(locked->getContentPane(), "count");
            if (!fail)
                fail = find<Button>(locked->getContentPane(), "fail");
        }
    }
    ASSERT_TRUE(count && fail) << "the buttons are not in an open window";
    pumpFor(200);
    click(onScreen(count), 1);
    ASSERT_TRUE(pumpUntil([&] { return global("clicks") == "1"; })) << "the button's code did not run";
    const int height = stackHeight();
    // The failing button goes first. Clicks are handled in order, so once clicks reaches 2 the
    // error has already happened and the stack height compared next includes whatever it left.
    click(onScreen(fail), 1);
    click(onScreen(count), 1);
    ASSERT_TRUE(pumpUntil([&] { return global("clicks") == "2"; })) << "a failing button stopped the next one";
    EXPECT_EQ(stackHeight(), height) << "a failing listener left its message on the stack";

    // This local hides the fixture's window, which the packing test uses for the editor. It is a
    // strong reference kept to the end, so isOpen can still be asked after the script has dropped
    // its table.
    const auto window = count->getFirstContainer<vardun::tavik::components::Window>();
    ASSERT_TRUE(window);
    // The list fills the window above the row of buttons.
    const auto list = findList(window->getContentPane());
    ASSERT_TRUE(list);
    EXPECT_GT(onScreen(count).y, list->convertPointToScreen(vardun::tavik::Point2D(0, list->getHeight())).y);
    EXPECT_GT(list->getHeight(), 150.0);
    // A click on the second row: the selection listener reads it.
    const auto row = list->getCellBounds(1, 1);
    click(list->convertPointToScreen(vardun::tavik::Point2D(row.getX() + 10, row.getY() + row.getHeight() / 2)), 1);
    ASSERT_TRUE(pumpUntil([&] { return global("picked") == "beta@2"; })) << "selection listener: " << global("picked");
    XSync(display, False);
    if (const auto image = capture::captureWindow(display, capture::nativeWindowId(window)))
        cairo_surface_write_to_png(image->getCairoSurface(), screenshotPath("list-window.png").c_str());

    // In timer code (the timer worker's thread) the window's methods refuse.
    run("t = kel.addTimer([[titled, why = pcall(function() w:setTitle('x') end)]], 5, 1)\n"
        "t:start()");
    // pcall stores false and the message when the call fails, so titled stops being nil once the
    // timer has run, whatever came of it.
    ASSERT_TRUE(pumpUntil([&] { return eval("titled") != "nil"; })) << "the timer never ran";
    EXPECT_EQ(eval("titled"), "false");
    EXPECT_EQ(global("why").find("this function need to be called from main thread"), 0u) << global("why");
    EXPECT_EQ(eval("w:getTitle()"), "Script list");

    // Dropping the table closes the window and runs the close listener.
    run("w = nil; collectgarbage(); collectgarbage()");
    EXPECT_TRUE(pumpUntil([&] { return !window->isOpen(); })) << "the collected window stayed open";
    EXPECT_EQ(global("closed"), "1");
}

TEST_F(ScriptWindows, AWindowOpenedWithoutPlaceOrSizeIsPackedAndCentredOverTheEditor)
{
    run("w = kel.view:createListWindow()\n"
        "w:addButton('one', 'x = 1')\n"
        "w:open()");
    // select(1, ...) hands on both sizes, but the comparison keeps just the first, so this tests
    // width and height in turn.
    ASSERT_TRUE(pumpUntil([&] { return eval("select(1, w:getSize()) >= 10 and select(2, w:getSize()) >= 10") == "true"; }))
        << "the window was not packed: " << eval("select(1, w:getSize()) .. 'x' .. select(2, w:getSize())");
    run("wx, wy = w:getLocation(); ww, wh = w:getSize()");
    const auto editorBounds = window->getWindowBounds();
    // One pixel of slack covers rounding: a window 121 wide centred over an editor from 0 to 800
    // belongs at 339.5; placed at 339, its middle is 399.5 against 400.
    EXPECT_EQ(eval("math.abs(wx + ww / 2 - " + std::to_string(editorBounds.getX() + editorBounds.getWidth() / 2) + ") <= 1"), "true");
    EXPECT_EQ(eval("math.abs(wy + wh / 2 - " + std::to_string(editorBounds.getY() + editorBounds.getHeight() / 2) + ") <= 1"), "true");
    // Closed and opened again: the same window shows again.
    run("w:close()");
    EXPECT_EQ(failure("w:open()"), "");
    run("w = nil; collectgarbage()");
}

TEST_F(ScriptWindows, AComponentMenuOpensOnARightClickAndAFailingActionShowsOneBox)
{
    // Five entries cover the forms: a name alone is a label, a name with an action an item, a name
    // with a nested table a submenu, and an entry without a name is dropped, which leaves four.
    run("volume = kel.view:add('internal.Volume')\n"
        "volume:setLocation(5300, 5150)\n"
        "volume:setMenu({{name = 'title'}, {name = 'mark', action = 'marked = (marked or 0) + 1'},\n"
        "                {name = 'break', action = 'error(\"menu boom\")'},\n"
        "                {action = 'never = true'},\n"
        "                {name = 'more', {{name = 'deep', action = 'deep = true'}}}})");
    pumpFor(100);
    const auto content = view->getContentPanel();
    std::shared_ptr<kel::gui::components::KelComponent> node;
    for (int i = 0; i < content->getComponentCount(); ++i) {
        auto component = std::dynamic_pointer_cast<kel::gui::components::KelComponent>(content->getComponent(i));
        if (component && component->getTypeName() == "kel.gui.internal.Volume")
            node = component;
    }
    ASSERT_TRUE(node);
    const auto menu = node->getComponentPopupMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->getComponentCount(), 4) << "label, two items and a submenu; the nameless entry adds nothing";

    // An earlier menu must be gone first, or the last wait would see the old one still visible and
    // report success before the click had done anything.
    auto openMenu = [&] {
        pumpUntil([&] { return !menu->isPopupVisible(); });
        pumpFor(100);
        click(onScreen(node), 3);
        return pumpUntil([&] { return menu->isPopupVisible(); });
    };
    ASSERT_TRUE(openMenu()) << "the right click opened no menu";
    EXPECT_EQ(eval("kel.view:getContextObject() == volume"), "true");
    pumpFor(100);
    XSync(display, False);
    if (const auto image = capture::captureWindow(display, DefaultRootWindow(display)))
        cairo_surface_write_to_png(image->getCairoSurface(), screenshotPath("component-menu.png").c_str());
    choose(menu, "mark");
    ASSERT_TRUE(pumpUntil([&] { return global("marked") == "1"; })) << "the chosen action did not run";

    const int height = stackHeight();
    ASSERT_TRUE(openMenu()) << "the menu did not open again";
    choose(menu, "break");
    ASSERT_TRUE(pumpUntil([&] { return !dialogs->requests().empty(); })) << "no box";
    const auto boxes = dialogs->requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error:");
    // rfind from position 0 can match only at the start, so the text has to open with the action's
    // own code.
    EXPECT_EQ(boxes[0].text.rfind("error(\"menu boom\") failed: ", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("menu boom"), std::string::npos);
    EXPECT_EQ(stackHeight(), height) << "the failure's message stayed on the stack";
    EXPECT_EQ(message("volume:setMenu(5)"), "invalid value");
}

TEST_F(ScriptWindows, TheViewShowsAMenuOfItsOwnAndHidesTheLastOne)
{
    run("kel.view:showMenu(40, 60, {{name = 'one', action = 'chosen = 1'}})\n"
        "first = true");
    // The view keeps the menu as a weak reference in a client property. The lock gives null when
    // the menu is gone, which the assertions on the result catch.
    const auto shownMenu = [&] {
        std::weak_ptr<PopupMenu> menu;
        view->getClientProperty("lua.addmenu", menu);
        return menu.lock();
    };
    // Holding the first menu keeps its address in use, so the later comparison with second can't
    // be fooled by a new menu at the same place.
    const auto first = shownMenu();
    ASSERT_TRUE(first);
    ASSERT_TRUE(pumpUntil([&] { return first->isPopupVisible(); }));
    const auto origin = view->convertPointToScreen(vardun::tavik::Point2D(40, 60));
    EXPECT_EQ(first->getPopupLocation(), origin);
    run("kel.view:showMenu(10, 20, {{name = 'two', action = 'chosen = 2'}})");
    const auto second = shownMenu();
    ASSERT_TRUE(second && second != first);
    EXPECT_TRUE(pumpUntil([&] { return !first->isPopupVisible(); })) << "the first menu stayed open";
    choose(second, "two");
    ASSERT_TRUE(pumpUntil([&] { return global("chosen") == "2"; }));
    EXPECT_EQ(message("kel.view:showMenu(1, 2, 3)"), "invalid value");
    // The second call finds nothing left to close and must not raise an error.
    EXPECT_EQ(failure("kel.view:closeMenu(); kel.view:closeMenu()"), "");
    run("kel.view:setMenu({{name = 'view entry', action = 'x = 1'}})");
    ASSERT_TRUE(view->getComponentPopupMenu());
    EXPECT_EQ(view->getComponentPopupMenu()->getComponentCount(), 1);
}

}  // namespace
}  // namespace corvane::test
