// The view part through the host tools, as a DAW uses them: our host saves and loads on a chunk
// thread of its own while its main thread idles two editors and the pointer drags in one of them,
// and saves while that thread waits in an "Error:" box;
// the circuit tool's chunk with a host knob joined to the Volume through two operators sounds at two
// levels, the same after a round trip into a new instance, and its connection still lists both
// operators for removal.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "editor/HostSession.h"
#include "editor/Screen.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/ui/KelConnectionUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvaneEditor.h"
#include "support/ModuleFolder.h"
#include "support/PrivateXServer.h"
#include "support/ProgramRun.h"
#include "support/Pump.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "viewstate/ViewStateRig.h"

namespace {

using namespace corvane::test;

const std::string kDist = CORVANE_DIST_DIR;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t countOf(const std::string& text, const std::string& word)
{
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

/// The demo circuit (entry -> Volume -> Pan -> exit) made by the circuit tool, saved with its view;
/// `extra` adds options. Empty (with the tool's output in `log`) when it failed.
std::string demoChunk(const std::string& name, const std::string& extra, std::string& log)
{
    const auto path = screenshotPath(name);
    std::remove(path.c_str());
    const auto run = runCommand(std::string(CORVANE_CIRCUIT_VIEW_PROGRAM) + " --demo " + extra + " --save " + path, 60);
    log = run.output;
    return run.status == 0 ? path : std::string();
}

/// Where the server has the popup's window: the corner outside its border (where the toolkit
/// places it) and its size; false when it has none.
bool serverRectOf(Display* display, const vardun::tavik::components::PopupMenu::Ptr& popup, int& x, int& y, int& width,
                  int& height)
{
    const auto window = popup ? popup->getWindow() : nullptr;
    const unsigned long id = window ? capture::nativeWindowId(window) : 0;
    XSync(display, False);
    ::Window root = 0, child = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (id == 0 || !XGetGeometry(display, id, &root, &x, &y, &w, &h, &border, &depth)
        || !XTranslateCoordinates(display, id, root, 0, 0, &x, &y, &child))
        return false;
    x -= int(border);
    y -= int(border);
    width = int(w);
    height = int(h);
    return true;
}

/// The centre of the white pixels (the basic look's nodes) in the area; (-1, -1) when none.
std::pair<int, int> whiteCentre(const Picture& picture, int x, int y, int w, int h)
{
    long sx = 0, sy = 0, n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (picture.at(i, j) == 0xffffffu) {
                sx += i;
                sy += j;
                ++n;
            }
    return n == 0 ? std::pair{-1, -1} : std::pair{int(sx / n), int(sy / n)};
}

class HostToolViewState : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no private X server: " << server.error();
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    PrivateXServer server{"1600x600x24"};
    DisplayOverride override{server.name()};
    Display* display = nullptr;
};

TEST_F(HostToolViewState, savingOnTheChunkThreadDuringADragCarriesTheViewIntoTheOtherInstance)
{
    std::string log;
    const auto demo = demoChunk("demo-view.chunk", "", log);
    ASSERT_FALSE(demo.empty()) << log;

    HostSession host(kDist + "/corvane.so --instances 2 --chunk-thread");
    ASSERT_TRUE(host.started());
    ASSERT_FALSE(host.readUntil("editor 1").empty()) << host.log();
    ASSERT_FALSE(host.command("load 0 " + demo).empty()) << host.log();
    ASSERT_FALSE(host.command("idle 300").empty()) << host.log();
    const auto loaded = screenshotPath("loaded-demo.png");
    ASSERT_FALSE(host.command("shot " + loaded).empty()) << host.log();
    std::pair<int, int> pan;
    {
        Picture picture(loaded);
        ASSERT_TRUE(picture.ok());
        pan = whiteCentre(picture, 450, 100, 350, 300);  // the Pan node, right of the Volume
    }
    ASSERT_GE(pan.first, 0) << "the loaded circuit shows no node in instance 0";

    // Press on the node, move half way, save on the chunk thread meanwhile, move on, release.
    const std::string saved = screenshotPath("saved-during-drag.chunk");
    std::remove(saved.c_str());
    XTestFakeMotionEvent(display, -1, pan.first, pan.second, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XFlush(display);
    for (int step = 1; step <= 10; ++step) {
        XTestFakeMotionEvent(display, -1, pan.first + 4 * step, pan.second + 3 * step, 0);
        XFlush(display);
        if (step == 5)
            ASSERT_FALSE(host.command("save 0 " + saved, 30).empty()) << host.log();
        ASSERT_FALSE(host.command("idle 20").empty()) << host.log();
    }
    XTestFakeButtonEvent(display, 1, False, 0);
    // The pointer leaves the circuit: a link under it is drawn highlighted, which the comparison
    // of the two pictures below would take for a difference.
    XTestFakeMotionEvent(display, -1, 400, 590, 0);
    XFlush(display);
    ASSERT_FALSE(host.command("idle 100").empty()) << host.log();

    const auto text = readAll(saved);
    EXPECT_EQ(countOf(text, "serialization::archive"), 2u) << "the chunk and the view archive in it";

    // Instance 0 is saved again at rest, then its state goes into instance 1, open and then closed.
    // Instance 0 is shown anew from what it keeps, so a selection the drag left (not part of the
    // state) does not count as a difference.
    ASSERT_FALSE(host.command("save 0 " + saved).empty()) << host.log();
    ASSERT_FALSE(host.command("close 0").empty()) << host.log();
    ASSERT_FALSE(host.command("open 0").empty()) << host.log();
    ASSERT_FALSE(host.command("load 1 " + saved).empty()) << host.log();
    ASSERT_FALSE(host.command("idle 300").empty()) << host.log();
    const auto openLoad = screenshotPath("loaded-into-open-instance-1.png");
    ASSERT_FALSE(host.command("shot " + openLoad).empty()) << host.log();
    ASSERT_FALSE(host.command("close 1").empty()) << host.log();
    ASSERT_FALSE(host.command("load 1 " + saved).empty()) << host.log();
    ASSERT_FALSE(host.command("open 1").empty()) << host.log();
    ASSERT_FALSE(host.command("idle 300").empty()) << host.log();
    const auto closedLoad = screenshotPath("loaded-while-closed-then-opened.png");
    ASSERT_FALSE(host.command("shot " + closedLoad).empty()) << host.log();
    ASSERT_FALSE(host.command("quit").empty()) << host.log();
    EXPECT_EQ(host.waitExit(), 0) << host.log();

    for (const auto& path : {openLoad, closedLoad}) {
        SCOPED_TRACE(path);
        Picture picture(path);
        ASSERT_TRUE(picture.ok());
        EXPECT_NE(whiteCentre(picture, 800, 0, 800, 560).first, -1) << "instance 1 shows the circuit";
        // Instance 1 shows instance 0's picture (the status bars left out).
        bool same = true;
        for (int y = 0; y < 560 && same; y += 3)
            for (int x = 0; x < 800 && same; x += 3)
                same = picture.at(x, y) == picture.at(x + 800, y);
        EXPECT_TRUE(same);
    }
}

/// Sets an environment variable (or, given null, removes it) for its lifetime; the old value comes back.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentVariable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

/// The viewable top-level window titled `title`; 0 when there is none.
::Window topLevelTitled(Display* display, const std::string& title)
{
    // Other clients' windows may go while they are asked about.
    XSync(display, False);
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    struct Restore {
        Display* display;
        XErrorHandler previous;
        ~Restore()
        {
            XSync(display, False);
            XSetErrorHandler(previous);
        }
    } restore{display, previous};
    for (const ::Window window : childrenOf(display, DefaultRootWindow(display))) {
        char* name = nullptr;
        const bool named = XFetchName(display, window, &name) != 0 && name != nullptr && title == name;
        if (name != nullptr)
            XFree(name);
        XWindowAttributes attributes{};
        if (named && XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable)
            return window;
    }
    return 0;
}

/// The centre of the newest box the UI trace gives the drawn text `text`.
std::optional<std::pair<int, int>> tracedText(const std::string& traceFile, const std::string& text)
{
    std::ifstream in(traceFile);
    std::optional<std::pair<int, int>> found;
    const std::string prefix = "text \"" + text + "\" ";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::istringstream box(line.substr(prefix.size()));
        int x = 0, y = 0, w = 0, h = 0;
        if (box >> x >> y >> w >> h)
            found = std::pair{x + w / 2, y + h / 2};
    }
    return found;
}

TEST_F(HostToolViewState, aSaveOnTheChunkThreadCompletesWhileAnErrorBoxIsUp)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("corvane-viewstate-box-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const auto module = makeModuleFolder(root / "Corvane", kDist);
    // The start-up script gives the circuit a menu whose entry fails, as a script's action may: the
    // failure shows the "Error:" box from inside the window thread's unit of UI work.
    const auto ready = root / "ready.txt";
    std::ofstream(root / "Corvane" / "scripts" / "corvane-init.lua")
        << "kel.view:setMenu({{name = 'fail here', action = \"error('on purpose')\"}})\n"
        << "local f = assert(io.open([[" << ready.string() << "]], 'w')) f:write('ready') f:close()\n";
    const auto trace = root / "trace.txt";
    const auto saved = screenshotPath("saved-while-error-box.chunk");
    std::remove(saved.c_str());
    {
        const EnvironmentVariable realBoxes("CORVANE_NO_DIALOGS", nullptr);
        const EnvironmentVariable traced("CORVANE_UI_TRACE", trace.c_str());
        HostSession host(module.string() + " --instances 2 --chunk-thread");
        ASSERT_TRUE(host.started());
        ASSERT_FALSE(host.readUntil("editor 1").empty()) << host.log();
        for (int i = 0; i < 200 && !fs::exists(ready); ++i)
            ASSERT_FALSE(host.command("idle 50").empty()) << host.log();
        ASSERT_TRUE(fs::exists(ready)) << "the start-up script did not run: " << host.log();

        // A right click on instance 0's empty circuit shows the script's menu; a click on its entry.
        XTestFakeMotionEvent(display, -1, 300, 200, 0);
        XTestFakeButtonEvent(display, 3, True, 0);
        XTestFakeButtonEvent(display, 3, False, 0);
        XFlush(display);
        std::optional<std::pair<int, int>> entry;
        for (int i = 0; i < 100 && !(entry = tracedText(trace.string(), "fail here")); ++i)
            ASSERT_FALSE(host.command("idle 50").empty()) << host.log();
        ASSERT_TRUE(entry) << "the menu never showed its entry: " << host.log();
        XTestFakeMotionEvent(display, -1, entry->first, entry->second, 0);
        XFlush(display);
        ASSERT_FALSE(host.command("idle 150").empty()) << host.log();
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        // The host's window thread is in the box's loop now: only the X server is asked.
        ::Window box = 0;
        for (int i = 0; i < 500 && (box = topLevelTitled(display, "Error:")) == 0; ++i)
            ::usleep(20'000);
        ASSERT_NE(box, 0u) << "no \"Error:\" box came up: " << host.log();

        ASSERT_FALSE(host.command("save 0 " + saved, 30).empty()) << "the save did not end: " << host.log();
        EXPECT_NE(topLevelTitled(display, "Error:"), 0u) << "the box went before the save ended";
        if (const auto image = capture::captureWindow(display, DefaultRootWindow(display)))
            cairo_surface_write_to_png(image->getCairoSurface(), screenshotPath("save-while-error-box.png").c_str());

        // Return on the box (it takes the focus when it shows) lets the window thread go on.
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, box, &attributes);
        XTestFakeMotionEvent(display, -1, attributes.x + attributes.width / 2, attributes.y + attributes.height / 2, 0);
        const auto enter = XKeysymToKeycode(display, XK_Return);
        XTestFakeKeyEvent(display, enter, True, 0);
        XTestFakeKeyEvent(display, enter, False, 0);
        XFlush(display);
        for (int i = 0; i < 500 && topLevelTitled(display, "Error:") != 0; ++i)
            ::usleep(20'000);
        EXPECT_EQ(topLevelTitled(display, "Error:"), 0u) << "the box did not close";
        ASSERT_FALSE(host.command("idle 100").empty()) << "the window thread did not run on: " << host.log();
        ASSERT_FALSE(host.command("quit").empty()) << host.log();
        EXPECT_EQ(host.waitExit(), 0) << host.log();
        // The writer had the live view: it never fell back on the editor's last text.
        EXPECT_EQ(host.log().find("state: "), std::string::npos) << host.log();
    }
    EXPECT_EQ(countOf(readAll(saved), "serialization::archive"), 2u) << "the chunk and the view archive in it";
    std::error_code error;
    fs::remove_all(root, error);
}

/// The peak corvane-host reports for the chunk with host parameter 0 at `value`; -1 on failure.
double peakWith(const std::string& chunk, const std::string& value, std::string& log)
{
    const auto out = screenshotPath("knob-link.wav");
    const auto run = runCommand(std::string(CORVANE_HOST_PROGRAM) + " process " + kDist + "/corvane.so --load " + chunk +
                                    " --load-first --param 0=" + value + " --out " + out,
                                60);
    log += run.output;
    static const std::regex pattern(R"(\(peak ([0-9.eE+-]+)\))");
    std::smatch match;
    if (run.status != 0 || !std::regex_search(run.output, match, pattern))
        return -1.0;
    return std::stod(match[1]);
}

TEST_F(HostToolViewState, aHostKnobJoinedThroughTwoOperatorsSurvivesARoundTripIntoANewInstance)
{
    std::string log;
    const auto linked = demoChunk("knob-link.chunk", "--knob-link \"EXP Operator,Offset Operator\"", log);
    ASSERT_FALSE(linked.empty()) << log;
    EXPECT_EQ(countOf(readAll(linked), "serialization::archive"), 2u);

    const double low = peakWith(linked, "0.3", log);
    const double high = peakWith(linked, "0.8", log);
    ASSERT_GT(low, 0.0) << log;
    ASSERT_GT(high, low) << "the knob steers the Volume's gain\n" << log;

    // getChunk/setChunk through a new instance of corvane.so in another process.
    const auto again = screenshotPath("knob-link-again.chunk");
    std::remove(again.c_str());
    const auto run = runCommand(std::string(CORVANE_HOST_PROGRAM) + " chunk " + kDist + "/corvane.so --load " + linked +
                                    " --save " + again,
                                60);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_DOUBLE_EQ(peakWith(again, "0.3", log), low) << log;
    EXPECT_DOUBLE_EQ(peakWith(again, "0.8", log), high) << log;

}

/// Editor 0 with a circuit of the circuit tool, whose knob link is worked with real X input.
class KnobLinkInTheEditor : public viewstate::ViewStateRig {
protected:
    using Point2D = vardun::tavik::Point2D;
    using MenuPtr = vardun::tavik::components::Menu::Ptr;
    using PopupPtr = vardun::tavik::components::PopupMenu::Ptr;

    /// Opens editor 0 over the rig's other parent and loads the chunk; its view, empty on failure.
    kel::gui::components::KelCircuidView::Ptr openWith(const std::string& chunk)
    {
        open(0);
        XRaiseWindow(display, editors[0].parent);  // the rig's second parent lies over the first
        XSync(display, False);
        if (viewstate::loadInto(*editors[0].instance, readAll(chunk)) <= 0)
            return nullptr;
        return editors[0].editor->getMainView();
    }
    /// The view's knob link (its parameter connection), once drawn; empty when there is none.
    std::shared_ptr<kel::gui::components::KelConnection> knobLinkOf(const kel::gui::components::KelCircuidView& view)
    {
        std::shared_ptr<kel::gui::components::KelConnection> link;
        for (const auto& reference : view.getContentPanel()->getComponents())
            if (auto connection = std::dynamic_pointer_cast<
                    kel::gui::components::KelConcreteConnection<kel::gui::components::connectionTypes::Parameter>>(
                    reference.get()))
                link = connection;
        pumpFor(200);
        return link;
    }
    void moveTo(const Point2D& at)
    {
        XTestFakeMotionEvent(display, -1, int(at.x), int(at.y), 0);
        XFlush(display);
        pumpFor(50);
    }
    /// The middle of the link's line on the screen; the not-set point without a line.
    static Point2D middleOf(const kel::gui::components::KelConnection& link)
    {
        kel::gui::components::ui::KelConnectionUIBase::Line line;
        if (!kel::gui::components::ui::KelConnectionUIBase::getLine(link, line))
            return Point2D();
        return link.getParent()->convertPointToScreen(
            Point2D((line.start.x + line.end.x) / 2, (line.start.y + line.end.y) / 2));
    }
    /// A right click at `at`: the menu the controller opened, empty when none opened in time.
    PopupPtr rightClickAt(const kel::gui::components::KelCircuidView::Ptr& view, const Point2D& at)
    {
        moveTo(at);
        XTestFakeButtonEvent(display, 3, True, 0);
        XTestFakeButtonEvent(display, 3, False, 0);
        XFlush(display);
        auto* control = kel::gui::getControlForComponent(view);
        if (!pumpUntil([&] { return control->getCurrentPopup() && control->getCurrentPopup()->isPopupVisible(); }))
            return nullptr;
        return control->getCurrentPopup();
    }
    /// The pointer on the menu's submenu entry `text`: the entry once its submenu shows; empty when
    /// the menu has no such entry or the submenu did not open.
    MenuPtr openSubmenu(const PopupPtr& menu, const std::string& text)
    {
        MenuPtr entry;
        for (const auto& child : menu->getComponents())
            if (auto candidate = std::dynamic_pointer_cast<vardun::tavik::components::Menu>(child.get());
                candidate && candidate->getText() == text)
                entry = candidate;
        if (!entry)
            return nullptr;
        pumpFor(100);  // the popup's window reaches the server
        moveTo(entry->convertPointToScreen(Point2D(entry->getWidth() / 2, entry->getHeight() / 2)));
        return pumpUntil([&] { return entry->isPopupMenuVisible(); }) ? entry : nullptr;
    }
};

TEST_F(KnobLinkInTheEditor, afterTheRoundTripTheConnectionOffersBothOperatorsForRemoval)
{
    std::string log;
    const auto linked = demoChunk("knob-link-editor.chunk", "--knob-link \"EXP Operator,Offset Operator\"", log);
    ASSERT_FALSE(linked.empty()) << log;
    const auto again = screenshotPath("knob-link-editor-again.chunk");
    std::remove(again.c_str());
    const auto run = runCommand(std::string(CORVANE_HOST_PROGRAM) + " chunk " + kDist + "/corvane.so --load " + linked +
                                    " --save " + again,
                                60);
    ASSERT_EQ(run.status, 0) << run.output;

    const auto view = openWith(again);
    ASSERT_TRUE(view);
    const auto link = knobLinkOf(*view);
    ASSERT_TRUE(link) << "the knob's connection is shown";

    // A right click on the connection's line opens its menu; the pointer on "remove operator"
    // opens the submenu, filled anew as it opens.
    const auto menu = rightClickAt(view, middleOf(*link));
    ASSERT_TRUE(menu) << "no menu after the right click on the connection";
    ASSERT_EQ(menu, link->getComponentPopupMenu()) << "the menu is not the connection's";
    const auto removeMenu = openSubmenu(menu, "remove operator");
    ASSERT_TRUE(removeMenu) << "no \"remove operator\" submenu opened";
    std::vector<std::string> entries;
    for (const auto& child : removeMenu->getPopupMenu()->getComponents())
        if (auto item = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(child.get()))
            entries.push_back(item->getText());
    EXPECT_EQ(entries, (std::vector<std::string>{"EXP Operator", "Offset Operator"}));

    // The submenu is placed by the toolkit's rule for a submenu entry, from where the server has the
    // menu's window: the connection's place in the view must not count into it. It fits right of and
    // below the entry here, so it opens there, the look's offsets away from the entry's right edge
    // and top.
    const auto serverRect = [&](const vardun::tavik::components::PopupMenu::Ptr& popup, int& x, int& y, int& width,
                                int& height) { return serverRectOf(display, popup, x, y, width, height); };
    int xo = 0, yo = 0;
    ASSERT_TRUE(vardun::tavik::components::ui::UIManager::instance().getProperty("Menu.submenuPopupOffsetX", xo));
    ASSERT_TRUE(vardun::tavik::components::ui::UIManager::instance().getProperty("Menu.submenuPopupOffsetY", yo));
    const Point2D entryInWindow =
        removeMenu->convertPointToScreen(Point2D(0, 0)) - menu->getWindow()->convertPointToScreen(Point2D(0, 0));
    int menuX = 0, menuY = 0, menuWidth = 0, menuHeight = 0;
    ASSERT_TRUE(serverRect(menu, menuX, menuY, menuWidth, menuHeight)) << "the server has no window of the menu";
    const int entryRight = menuX + int(entryInWindow.x + removeMenu->getWidth());
    const int entryTop = menuY + int(entryInWindow.y);
    int subX = -1, subY = -1, subWidth = 0, subHeight = 0;
    const bool placed = pumpUntil([&] {
        return serverRect(removeMenu->getPopupMenu(), subX, subY, subWidth, subHeight) && subX == entryRight + xo
               && subY == entryTop + yo;
    });
    const auto screen = vardun::tavik::components::WindowToolkit::getDefaultToolkit()->getScreenSize();
    ASSERT_LT(entryRight + xo + subWidth, int(screen.width)) << "the submenu would not fit on the right";
    ASSERT_LT(entryTop + yo + subHeight, int(screen.height)) << "the submenu would not fit below";
    EXPECT_TRUE(placed) << "the submenu lies at (" << subX << ", " << subY << "), not at (" << entryRight + xo << ", "
                        << entryTop + yo << "): the menu's window is at (" << menuX << ", " << menuY << ") "
                        << menuWidth << " wide, the entry " << entryInWindow.x << ", " << entryInWindow.y
                        << " inside it";
    if (const auto image = capture::captureWindow(display, DefaultRootWindow(display)))
        cairo_surface_write_to_png(image->getCairoSurface(), screenshotPath("knob-link-remove-operator-menu.png").c_str());
}

// A host window lower than the editor (a DAW's plug-in window cut short): the connection's menu
// opens with room below, but its "add operator" submenu would run past the host window's bottom
// edge. It moves up until it ends there, wholly inside the window the user sees.
TEST_F(KnobLinkInTheEditor, theAddOperatorSubmenuNearTheHostWindowsBottomEdgeMovesUpToStayInsideIt)
{
    std::string log;
    const auto linked = demoChunk("knob-link-low-window.chunk", "--knob-link \"EXP Operator\"", log);
    ASSERT_FALSE(linked.empty()) << log;
    constexpr int kHostWidth = 800;
    constexpr int kHostHeight = 380;
    XResizeWindow(display, editors[0].parent, kHostWidth, kHostHeight);
    XSync(display, False);
    const auto view = openWith(linked);
    ASSERT_TRUE(view);
    const auto link = knobLinkOf(*view);
    ASSERT_TRUE(link) << "the knob's connection is shown";
    const Point2D middle = middleOf(*link);
    ASSERT_LT(middle.y, kHostHeight) << "the connection is out of the host window's sight";
    const auto menu = rightClickAt(view, middle);
    ASSERT_TRUE(menu) << "no menu after the right click on the connection";
    const auto addMenu = openSubmenu(menu, "add operator");
    ASSERT_TRUE(addMenu) << "no \"add operator\" submenu opened";

    // Border included: the window's outer box (where the toolkit places it) holds a one-pixel
    // border on each side around the client area.
    const auto inside = [](int x, int y, int width, int height) {
        return x >= 0 && y >= 0 && x + width + 2 <= kHostWidth && y + height + 2 <= kHostHeight;
    };
    int menuX = -1, menuY = -1, menuWidth = 0, menuHeight = 0;
    ASSERT_TRUE(serverRectOf(display, menu, menuX, menuY, menuWidth, menuHeight));
    EXPECT_TRUE(inside(menuX, menuY, menuWidth, menuHeight))
        << "the menu lies at (" << menuX << ", " << menuY << ") " << menuWidth << " x " << menuHeight;
    int yo = 0;
    ASSERT_TRUE(vardun::tavik::components::ui::UIManager::instance().getProperty("Menu.submenuPopupOffsetY", yo));
    const int offsetTop = menuY + int(addMenu->convertPointToScreen(Point2D(0, 0)).y -
                                      menu->getWindow()->convertPointToScreen(Point2D(0, 0)).y) + yo;
    int subX = -1, subY = -1, subWidth = 0, subHeight = 0;
    const bool fits = pumpUntil([&] {
        return serverRectOf(display, addMenu->getPopupMenu(), subX, subY, subWidth, subHeight) &&
               inside(subX, subY, subWidth, subHeight);
    });
    if (const auto image = capture::captureWindow(display, DefaultRootWindow(display)))
        cairo_surface_write_to_png(image->getCairoSurface(), screenshotPath("add-operator-submenu-low-window.png").c_str());
    EXPECT_TRUE(fits) << "the submenu lies at (" << subX << ", " << subY << ") " << subWidth << " x " << subHeight
                      << ", past the host window of " << kHostWidth << " x " << kHostHeight;
    EXPECT_GT(offsetTop + subHeight, kHostHeight) << "where the look's offsets put it, it would have fitted anyway";
    EXPECT_EQ(subY + subHeight + 2, kHostHeight) << "moved up just enough";
}

}  // namespace
