/*
 * Carries out the script calls on a framed window by checking the thread first, then fetching the
 * window and forwarding the call. createWindow must come first, since it supplies both the window
 * and the thread that later calls are checked against. Most calls run inside the shared failure
 * handler, which rewords errors for the script. Unregistering the object releases and closes the
 * window, and close listeners go back into Lua through the state's entry guard.
 */
#include "scripts/view/LuaKelWindow.h"

#include <cstdio>

#include "gui/components/KelLookAndFeel.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace kel::scripts {

namespace {
// An edge under 10 counts as a size nobody has set: 300 by 5 is packed, 10 by 10 is kept.
constexpr double kMinimumEdge = 10.0;
}

// Destruction only drops the reference to the window; closing it is the work of
// unregisterFunctions.
LuaKelWindow::~LuaKelWindow() = default;

void LuaKelWindow::unregisterFunctions(lua_State* L)
{
    // Moving the pointer out empties m_window before close runs, so a second call finds nothing to
    // close and getWindow throws from here on.
    if (WindowPtr window = std::move(m_window)) {
        if (m_windowThread == std::this_thread::get_id() || m_windowThread == std::thread::id()) {
            window->close();
        } else {
            // The lambda owns a reference, which keeps the window alive until the posted close has
            // run even if this object is gone by then.
            vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(
                [window] { window->close(); }, 0);
        }
    }
    LuaKelWindowBase::unregisterFunctions(L);
}

void LuaKelWindow::requireOwnThread() const
{
    // Callers run this before getWindow, so a call from the wrong thread is reported as such
    // before the window is looked at.
    requireWindowThread(m_windowThread);
}

void LuaKelWindow::open(lua_State*)
{
    requireOwnThread();
    handled([this] {
        const auto window = getWindow();
        // Sized first, so that a packed window is centred with its own size.
        auto bounds = window->getWindowBounds();
        if (bounds.getWidth() < kMinimumEdge || bounds.getHeight() < kMinimumEdge) {
            window->pack();
            // Read again because pack changed the size; the centring below would otherwise use the
            // old width and height.
            bounds = window->getWindowBounds();
        }
        if (bounds.getX() == 0 || bounds.getY() == 0) {
            // Centred over the parent window (over the screen without one).
            const auto parent = window->getParentWindow();
            const auto screen = vardun::tavik::components::WindowToolkit::getDefaultToolkit()->getScreenSize();
            // A closed parent is treated like none, and the screen area is used. With a parent at
            // (100, 50) sized 800 by 600 and a window of 300 by 200, the location becomes (350,
            // 250).
            const auto area = parent && parent->isOpen() ? parent->getWindowBounds()
                                                         : vardun::tavik::Rectangle(0, 0, screen.width, screen.height);
            window->setWindowLocation(vardun::tavik::Point2D(area.getX() + (area.getWidth() - bounds.getWidth()) / 2,
                                                             area.getY() + (area.getHeight() - bounds.getHeight()) / 2));
        }
        window->open();
    });
}

void LuaKelWindow::setSize(lua_State*, int width, int height)
{
    requireOwnThread();
    handled([&] { getWindow()->setWindowSize(vardun::tavik::Dimension(width, height)); });
}

void LuaKelWindow::setLocation(lua_State*, int x, int y)
{
    requireOwnThread();
    handled([&] { getWindow()->setWindowLocation(vardun::tavik::Point2D(x, y)); });
}

LuaKelWindow::Pair LuaKelWindow::getSize(lua_State*)
{
    requireOwnThread();
    return handled([&] {
        const auto bounds = getWindow()->getWindowBounds();
        return Pair(static_cast<float>(bounds.getWidth()), static_cast<float>(bounds.getHeight()));
    });
}

LuaKelWindow::Pair LuaKelWindow::getLocation(lua_State*)
{
    requireOwnThread();
    return handled([&] {
        const auto bounds = getWindow()->getWindowBounds();
        return Pair(static_cast<float>(bounds.getX()), static_cast<float>(bounds.getY()));
    });
}

void LuaKelWindow::setTitle(lua_State*, const std::string& title)
{
    requireOwnThread();
    handled([&] { getWindow()->setTitle(title); });
}

std::string LuaKelWindow::getTitle(lua_State*)
{
    requireOwnThread();
    return handled([&] { return getWindow()->getTitle(); });
}

void LuaKelWindow::close(lua_State*)
{
    requireOwnThread();
    handled([&] { getWindow()->close(); });
}

void LuaKelWindow::addCloseListener(lua_State* L, const std::string& code)
{
    requireOwnThread();
    const auto window = getWindow();
    // The listener keeps its own copy of the code text, as the parameter ends with this call.
    // weak_from_this hands over a tracking reference without making the window an owner of this
    // script object.
    window->addTrackedOnCloseListener([L, code](void*, const auto&) { runListenerCode(L, code, __FILE__, __LINE__); },
                                      weak_from_this());
}

void LuaKelWindow::createWindow(const ParentPtr& parent)
{
    m_window = vardun::tavik::components::FramedWindow::create(parent);
    // The calling thread becomes the window's thread, so this has to run on the thread that will
    // serve the window.
    m_windowThread = std::this_thread::get_id();
    auto lookAndFeel = gui::components::ui::KelLookAndFeel::create();
    // The look is installed on this window's root pane, before the window is opened for the first
    // time.
    vardun::tavik::components::ui::UIManager::instance().installLookAndFeel(m_window->getRootPane(), lookAndFeel);
}

LuaKelWindow::WindowPtr LuaKelWindow::getWindow()
{
    if (!m_window)
        throw std::runtime_error("Window not accessable");
    // The shared pointer returned keeps the window alive for the caller's whole operation, even if
    // m_window is emptied meanwhile.
    return m_window;
}

void LuaKelWindow::runListenerCode(lua_State* L, const std::string& code, const char* file, int line)
{
    try {
        // Two levels of catching: the inner one ends script errors inside the entered state, the
        // outer one handles a failure to enter the state, which is logged instead of passing into
        // the window's close handling.
        enterState(L, file, line, [&] {
            try {
                vardun::lua::executeString(L, code);
            } catch (...) {
                // A failing listener shows nothing and stays attached.
            }
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "script window listener skipped: %s\n", e.what());
    }
}

}  // namespace kel::scripts
