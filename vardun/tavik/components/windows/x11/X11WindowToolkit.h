#pragma once
// The window toolkit on X11. Its pump is the window thread's whole work: pending X events, queued
// timer requests, due timers, then the paints of invalidated or exposed windows. A host drives the
// editor only through its editor-idle call, which pumps; the bridge program and the tests run
// mainLoop, which pumps and waits on the X connection until the next timer is due, or until another
// thread queues work (a timer or a call for later), which wakes the wait at once.
//
// Threads: startTimer, stopTimer and invokeLater from any thread; the rest on the window thread, the
// thread that called startTimerPump (or mainLoop).

#include <atomic>

#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11TimerImpl.h"

namespace vardun::tavik::components {

class X11WindowToolkit : public WindowToolkit, public X11TimerImpl {
public:
    X11WindowToolkit();
    ~X11WindowToolkit() override;

    ImplPtr createWindowImpl(const ImplPtr& parent) override;
    WindowPtr createNestedWindow(const vardun::com::ArbitraryType::Ptr& parent, const Rectangle& area) override;
    void startTimer(const WindowToolkit::TimerPtr& timer) override
    {
        queueStart(timer);
        wakeFromOtherThread();
    }
    void stopTimer(const WindowToolkit::TimerPtr& timer) override
    {
        queueStop(timer);
        wakeFromOtherThread();
    }
    void mainLoop() override;
    /// The root window's size (it spans every monitor); (0, 0) without a display.
    Dimension getScreenSize() override;
    void invokeLater(std::function<void()> function, int delay, std::weak_ptr<void> tracked = {}) override;
    void quit() override;
    void startTimerPump() override { startPump(); }
    void pump() override;
    bool claimWindowThread() override;

private:
    void waitForWork();
    /// Ends mainLoop's wait when called off the window thread (work was queued for it). Any thread.
    void wakeFromOtherThread() noexcept;

    std::atomic<bool> m_quitPosted{false};
    // An eventfd that mainLoop's wait watches beside the X connection; -1 when none could be made
    // (the wait then ends at the pump interval only).
    int m_wakeFd = -1;
};

}  // namespace vardun::tavik::components
