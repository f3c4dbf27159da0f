/*
 * Selects the toolkit in use and keeps what toolkits have in common: held windows, press
 * listeners, the mouse creator prototype and a static map of named values. A window enters the
 * held set when it opens, and its close event schedules the release through invokeLater, which the
 * concrete toolkit supplies.
 */
#include "vardun/tavik/components/windows/WindowToolkit.h"

#include <stdexcept>

#include "vardun/com/SingletonHolder.h"
#include "vardun/tavik/components/events/MouseEventCreator.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11WindowToolkit.h"

namespace vardun::tavik::components {

namespace {

// Not owned: whoever set it must reset it to null before destroying the toolkit.
WindowToolkit* s_defaultToolkit = nullptr;

std::unordered_map<std::string, vardun::com::ArbitraryType::Ptr>& globalProperties()
{
    static std::unordered_map<std::string, vardun::com::ArbitraryType::Ptr> s_properties;
    return s_properties;
}

}  // namespace

WindowToolkit::WindowToolkit() = default;
WindowToolkit::~WindowToolkit() = default;

WindowToolkit* WindowToolkit::getDefaultToolkit()
{
    if (s_defaultToolkit != nullptr)
        return s_defaultToolkit;
    return &vardun::com::SingletonHolder<X11WindowToolkit>::instance();
}

WindowToolkit* WindowToolkit::getRunningToolkit() noexcept
{
    if (s_defaultToolkit != nullptr)
        return s_defaultToolkit;
    return vardun::com::SingletonHolder<X11WindowToolkit>::existing();
}

void WindowToolkit::setDefaultToolkit(WindowToolkit* toolkit)
{
    s_defaultToolkit = toolkit;
}

void WindowToolkit::setGlobalProperty(const std::string& key, const vardun::com::ArbitraryType::Ptr& value)
{
    globalProperties()[key] = value;
}

vardun::com::ArbitraryType::Ptr WindowToolkit::getGlobalProperty(const std::string& key)
{
    // Uses find because indexing would add an entry for a missing key. A stored empty value reads
    // the same as no entry.
    auto& properties = globalProperties();
    auto found = properties.find(key);
    return found == properties.end() ? vardun::com::ArbitraryType::Ptr() : found->second;
}

void WindowToolkit::registerWindow(const WindowPtr& window)
{
    if (!window)
        return;
    // A window already held gets no second close listener.
    if (!m_heldWindows.insert(window).second)
        return;
    std::weak_ptr<Window> weak = window;
    window->addOnCloseListener([this, weak](void*, const OnCloseEvent&) {
        // The delay matters because the event can fire inside Window::close, which still uses the
        // window afterwards. A second close report only queues a release that finds nothing to
        // erase.
        invokeLater([this, weak] { releaseWindow(weak); }, 50);
    });
}

bool WindowToolkit::isHeld(const WindowPtr& window) const
{
    return m_heldWindows.count(window) != 0;
}

void WindowToolkit::releaseWindow(const std::weak_ptr<Window>& window)
{
    // The local pointer keeps the window alive until the erase is complete, so its destructor
    // cannot run in the middle of it.
    if (auto held = window.lock())
        m_heldWindows.erase(held);
}

WindowToolkit::WindowPtr WindowToolkit::createNestedWindow(const vardun::com::ArbitraryType::Ptr&, const Rectangle&)
{
    throw std::logic_error("createNestedWindow is not impl. with this WindowToolkit.");
}

void WindowToolkit::setMouseEventCreatorPrototype(const CreatorPtr& prototype)
{
    m_prototype = prototype;
}

boost::signals2::connection WindowToolkit::addPressListener(PressListener listener)
{
    return m_presses.connect(std::move(listener));
}

void WindowToolkit::notifyPress(const events::MouseEvent& event)
{
    // Calls the listeners synchronously, before WindowImpl passes the press to its own creator.
    m_presses(event);
}

WindowToolkit::CreatorPtr WindowToolkit::getMouseEventCreatorPrototype()
{
    // Setting an empty prototype therefore brings back a plain one. Windows clone it, so a
    // replacement affects only those initialised later.
    if (!m_prototype)
        m_prototype = events::MouseEventCreator::create();
    return m_prototype;
}

}  // namespace vardun::tavik::components
