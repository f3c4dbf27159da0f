#pragma once
// The toolkit's one door to the windowing system: native window implementations (framed, popup, or
// nested in a host window), timers that tick on the window thread, deferred calls, the pump and the
// message loop. It also owns the mouse event creator prototype that every native window clones, tells
// its press listeners of every button press in one of our windows (menus close on a press outside
// them without grabbing the pointer), keeps opened windows alive until shortly after they close, and
// holds a small map of named values.
// Code reaches it only through getDefaultToolkit; the X11 toolkit is the one in use.
//
// Threads: startTimer, stopTimer and invokeLater from any thread (they queue); everything else on the
// window thread, the thread that started the timer pump.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include "vardun/com/ArbitraryType.h"
#include "vardun/com/threads/ITimer.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {

class AWindowImpl;
class Window;
namespace events {
class MouseEvent;
class MouseEventCreator;
}

class WindowToolkit {
public:
    using WindowPtr = std::shared_ptr<Window>;
    using ImplPtr = std::shared_ptr<AWindowImpl>;
    using TimerPtr = std::shared_ptr<vardun::com::ITimer>;
    using CreatorPtr = std::shared_ptr<events::MouseEventCreator>;
    using PressListener = std::function<void(const events::MouseEvent&)>;

    virtual ~WindowToolkit();

    /// The toolkit in use: the one given to setDefaultToolkit, else the X11 toolkit (made on first use).
    static WindowToolkit* getDefaultToolkit();
    /// The toolkit in use if it exists now, else null (never made yet, or destroyed at exit); makes none.
    static WindowToolkit* getRunningToolkit() noexcept;
    /// Replaces the toolkit returned from then on; the caller keeps ownership. Empty restores the X11 one.
    static void setDefaultToolkit(WindowToolkit* toolkit);
    static void setGlobalProperty(const std::string& key, const vardun::com::ArbitraryType::Ptr& value);
    /// Empty when nothing is stored under the key.
    static vardun::com::ArbitraryType::Ptr getGlobalProperty(const std::string& key);

    /// A new closed native implementation; `parent` (may be empty) owns it.
    virtual ImplPtr createWindowImpl(const ImplPtr& parent) = 0;
    /// Keeps `window` alive until 50 ms after its close event.
    virtual void registerWindow(const WindowPtr& window);
    /// A window around a native window nested in the host's window (`parent` holds its native handle).
    virtual WindowPtr createNestedWindow(const vardun::com::ArbitraryType::Ptr& parent, const Rectangle& area);
    /// Queues a start (restart) of the timer. Any thread.
    virtual void startTimer(const TimerPtr& timer) = 0;
    /// Queues a stop of the timer. Any thread.
    virtual void stopTimer(const TimerPtr& timer) = 0;
    /// Pumps until quit or until a window flagged to end the loop is destroyed; then stops every timer.
    virtual void mainLoop() = 0;
    /// The size of the screen that spans all monitors.
    virtual Dimension getScreenSize() = 0;
    /// Calls `function` once on the window thread no sooner than `delay` ms from now; skipped when
    /// `tracked` was given and its object has died by then. Any thread.
    virtual void invokeLater(std::function<void()> function, int delay, std::weak_ptr<void> tracked = {}) = 0;
    /// Ends mainLoop 50 ms from now.
    virtual void quit() = 0;
    /// Makes the calling thread the window thread and lets pump serve timers; nothing when it runs.
    virtual void startTimerPump() = 0;
    /// One pass of the window thread's work: pending X events, queued timer requests, due timers,
    /// then redraws. The host's editor-idle call and the loop call it; it starts the timer pump on
    /// the calling thread when none runs.
    virtual void pump() = 0;
    /// Makes the calling thread the window thread when it is already, when no pump runs or when none
    /// of our windows exists (a host may open its editors on another thread than the one that made
    /// the instance); false while windows of another window thread exist.
    virtual bool claimWindowThread() { return true; }

    virtual void setMouseEventCreatorPrototype(const CreatorPtr& prototype);
    /// The prototype; a plain creator is made on the first call when none was set.
    virtual CreatorPtr getMouseEventCreatorPrototype();

    /// `listener` is told of every button press (not wheel turns) in one of our windows, before the
    /// window handles it: the event's source is the window's root pane, its location in the root
    /// pane's coordinates. Window thread.
    boost::signals2::connection addPressListener(PressListener listener);
    /// Tells the press listeners; the native windows call it for each press they receive.
    void notifyPress(const events::MouseEvent& event);

    /// Whether `window` is held (between registerWindow and 50 ms after its close). Window thread.
    bool isHeld(const WindowPtr& window) const;

protected:
    WindowToolkit();
    /// Removes the window from the held set; nothing when it is gone.
    void releaseWindow(const std::weak_ptr<Window>& window);
    /// Lets go of every held window.
    void releaseAllWindows() { m_heldWindows.clear(); }

private:
    CreatorPtr m_prototype;
    boost::signals2::signal<void(const events::MouseEvent&)> m_presses;
    std::unordered_set<WindowPtr> m_heldWindows;
};

}  // namespace vardun::tavik::components
