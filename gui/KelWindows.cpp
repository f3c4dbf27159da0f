/*
 * Opens the editor's extra windows (scene browser, processor and connection details, about box)
 * and builds popup menus from lists of entries. Each opener takes the circuit view, finds the
 * window around it as the parent, lays the new window out and opens it. Listeners and delayed
 * calls hold these windows weakly and lock them when they run, so a window closed early turns the
 * call into nothing. Given an empty view, the openers return at once. The one state shared by the
 * whole process is the scene browser listener, told the selected path when a browser opened
 * through openSceneBrowserAt closes.
 */
#include "gui/KelWindows.h"

#include <algorithm>
#include <atomic>

#include "gui/KelBrowserCircuit.h"
#include "gui/KelControl.h"
#include "gui/components/browsers/KelBrowser.h"
#include "gui/components/browsers/KelConnectionBrowserCtrl.h"
#include "gui/components/browsers/KelMainBrowser.h"
#include "gui/components/browsers/KelMainBrowserCtrl.h"
#include "gui/components/browsers/KelProcessorBrowserCtrl.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/editors/About.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Dimension.h"

namespace kel::gui {

using namespace components;
namespace tc = vardun::tavik::components;

namespace {

constexpr int kSelectPathDelayMs = 100;
// Used both for reading the selection and for setting it, so a path handed to the listener has the
// form openSceneBrowserAt takes.
constexpr char kPathSeparator = '/';
constexpr const char* kSceneBrowserName = "KelControl.extraWindow";

void closeIfAlive(const std::weak_ptr<tc::Window>& window)
{
    if (auto live = window.lock())
        live->close();
}

// Null until a listener is set, and null again clears it. The atomic lets one thread replace the
// listener while another reads it.
std::atomic<SceneBrowserListener>& sceneBrowserListener()
{
    static std::atomic<SceneBrowserListener> listener{nullptr};
    return listener;
}

void onSceneBrowserClosed(const std::weak_ptr<KelMainBrowser>& window)
{
    // Loaded once, so the pointer tested against null is the one called, even if the listener is
    // replaced in between.
    const auto listener = sceneBrowserListener().load();
    if (auto live = window.lock(); live && listener != nullptr)
        listener(live->getColumnBrowser()->getSelectionPathString(kPathSeparator));
}

void selectSceneBrowserPath(const std::weak_ptr<KelMainBrowser>& window, const std::string& path)
{
    // Runs after a delay, during which the user may have closed the browser.
    if (auto live = window.lock()) {
        const auto browser = live->getColumnBrowser();
        browser->setSelectionPath(path, kPathSeparator);
        browser->updateLists();
    }
}

/// Moves a window that centring put partly off the screen back onto it (left and top edges first),
/// narrowing one wider than the screen: a browser packed to its four columns, centred over a
/// smaller host window, otherwise opened with its first column left of the screen.
void keepOnScreen(tc::Window& window)
{
    const auto screen = tc::WindowToolkit::getDefaultToolkit()->getScreenSize();
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(screen.width > 0) || !(screen.height > 0))
        return;
    const auto bounds = window.getWindowBounds();
    // The size is cut first: std::clamp below needs an upper limit not under 0. On a screen 1920
    // wide, a window 1000 wide at x -100 keeps its width and moves to 0, and at x 1500 it moves to
    // 920. One 2400 wide becomes 1920, which leaves 0 as its only x.
    const double width = std::min(bounds.getWidth(), screen.width);
    const double height = std::min(bounds.getHeight(), screen.height);
    const double x = std::clamp(double(bounds.getX()), 0.0, screen.width - width);
    const double y = std::clamp(double(bounds.getY()), 0.0, screen.height - height);
    if (x != bounds.getX() || y != bounds.getY() || width != bounds.getWidth() || height != bounds.getHeight())
        window.setWindowBounds(vardun::tavik::Rectangle(x, y, width, height));
}

template <class Browser>
WindowPtr openBrowserWindow(const WindowsViewPtr& view)
{
    if (!view)
        return {};
    auto window = Browser::create(outermostWindow(view));
    window->validate();
    window->pack();
    window->centerTo({});
    // Has to follow pack and centerTo, since it corrects the bounds they leave.
    keepOnScreen(*window);
    window->open();
    return window;
}

}  // namespace

void setSceneBrowserListener(SceneBrowserListener listener) noexcept { sceneBrowserListener().store(listener); }

// A component that is itself a window answers itself; an empty result means no component, or one
// outside a window.
WindowPtr outermostWindow(const std::shared_ptr<tc::AComponent>& component)
{
    // A window has no parent component, so the first window above is also the last one.
    if (!component)
        return {};
    if (auto window = std::dynamic_pointer_cast<tc::Window>(component))
        return window;
    return component->getFirstContainer<tc::Window>();
}

// Closes the window when the component is removed or the view is deactivated. The component may be
// empty, and then only the view counts. The lambdas capture the weak pointer, not `tracked`, which
// would keep the window alive for as long as the listeners exist.
void bindWindowToView(const std::weak_ptr<tc::Window>& window, const WindowsViewPtr& view,
                      const WindowsComponentPtr& component)
{
    const auto tracked = window.lock();
    if (!tracked || !view)
        return;
    if (component)
        component->KelComponent::RemovingSender::addTrackedEventListener(
            [window](void*, const OnRemoving&) { closeIfAlive(window); }, std::weak_ptr<tc::Window>(tracked));
    view->KelCircuidView::ViewEventSender::addTrackedEventListener(
        [window](void*, const KelCircuidViewEvent& event) {
            if (event.type == KelCircuidViewEvent::kDeactivated)
                closeIfAlive(window);
        },
        std::weak_ptr<tc::Window>(tracked));
}

std::shared_ptr<KelMainBrowser> createSceneBrowser(const WindowsViewPtr& view, const WindowsComponentPtr&)
{
    if (!view)
        return {};
    auto window = KelMainBrowser::create(outermostWindow(view));
    window->setName(kSceneBrowserName);
    bindWindowToView(window, view, {});
    window->validate();
    window->pack();
    auto controller = KelMainBrowserCtrl::create();
    controller->setCircuit(getBrowserCircuit());
    window->setController(controller);
    window->setTitle("Scene Browser:");
    // Replaces the size pack gave, so it must come before centring and the screen check, which
    // work on the final size.
    window->setWindowSize(vardun::tavik::Dimension(800, 400));
    window->centerTo({});
    keepOnScreen(*window);
    window->open();
    // The browser finds the instance's host information through the view.
    window->setSubject(view);
    return window;
}

void openSceneBrowserAt(const WindowsViewPtr& view, const std::string& path)
{
    auto window = createSceneBrowser(view, {});
    if (!window)
        return;
    const std::weak_ptr<KelMainBrowser> weak = window;
    // A weak capture here too: the window owns its listeners, and a shared pointer to itself among
    // them would keep it from ever being freed.
    window->addOnCloseListener([weak](void*, const auto&) { onSceneBrowserClosed(weak); });
    tc::WindowToolkit::getDefaultToolkit()->invokeLater([weak, path] { selectSceneBrowserPath(weak, path); },
                                                        kSelectPathDelayMs);
}

void createAboutWindow(const WindowsViewPtr& view, const WindowsComponentPtr&)
{
    if (!view)
        return;
    auto window = About::create(outermostWindow(view));
    window->validate();
    window->centerTo({});
    window->open();
    const std::weak_ptr<tc::Window> weak = window;
    // A click on the circuit view's content panel dismisses the about box; other mouse events
    // leave it open.
    view->getContentPanel()->MouseSender::addTrackedEventListener(
        [weak](void*, const tc::events::MouseEvent& event) {
            if (event.getType() == tc::events::TAVIK_MOUSE_CLICKED)
                closeIfAlive(weak);
        },
        weak);
}

WindowPtr createProcessorBrowserWindow(const WindowsViewPtr& view, const WindowsComponentPtr&)
{
    return openBrowserWindow<KelProcessorBrowser>(view);
}

WindowPtr createConnectionBrowserWindow(const WindowsViewPtr& view, const WindowsComponentPtr&)
{
    return openBrowserWindow<KelConnectionBrowser>(view);
}

void openDetailsWindow(const WindowsViewPtr& view, const WindowsComponentPtr& component, bool processor)
{
    if (!view || !component)
        return;
    // The cast gives the one type both browsers are handled through below; an empty window stays
    // empty and ends the call.
    auto window = std::dynamic_pointer_cast<KelColumnBrowser>(
        processor ? createProcessorBrowserWindow(view, component) : createConnectionBrowserWindow(view, component));
    if (!window)
        return;
    bindWindowToView(window, view, component);
    window->setTitle(component->getName() + " details");
    KelProcessorBrowserCtrl::Ptr controller;
    if (processor) {
        controller = KelProcessorBrowserCtrl::create();
        controller->setProcessor(component);
    } else {
        auto connection = KelConnectionBrowserCtrl::create();
        connection->setConnection(component);
        // setConnection needs the connection controller's own type, so it is called before the
        // pointer is stored as the processor controller type that the shared steps below use.
        controller = connection;
    }
    controller->setCircuit(getBrowserCircuit());
    window->setController(controller);
    window->setSubject(view);
}

void fillMainMenu(const WindowsViewPtr&, MenuEntries& entries)
{
    // Opens the browser without a path to select and without the close listener, unlike
    // openSceneBrowserAt.
    entries.push_back({"Modify Scene...", [](const auto& view, const auto& component) { createSceneBrowser(view, component); }});
    entries.push_back({"Open Setup Dialog...", [](const auto& view, const auto&) {
                           if (view)
                               getControlForComponent(view)->showSetupWindow(view);
                       }});
    entries.push_back({"About...", &createAboutWindow});
}

std::shared_ptr<tc::PopupMenu> buildMenu(const WindowsViewPtr& view, const MenuEntries& entries)
{
    auto menu = tc::PopupMenu::create(nullptr);
    for (const auto& entry : entries) {
        auto item = tc::MenuItem::create(entry.label);
        // The action is wrapped with weak pointers, so a menu left open does not keep the view
        // alive. The component passed is empty, so entries used here must work without one, as
        // those of fillMainMenu do.
        item->action = getControlForComponent(view)->createAction(view, {}, entry.action);
        menu->add(item);
    }
    return menu;
}

}  // namespace kel::gui
