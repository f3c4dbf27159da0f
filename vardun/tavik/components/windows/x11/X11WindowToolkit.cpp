#include "vardun/tavik/components/windows/x11/X11WindowToolkit.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <thread>

#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"
#include "vardun/tavik/components/windows/UILock.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/WindowImpl.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace vardun::tavik::components {

namespace {

using X11Impl = WindowImpl<X11WindowImpl, X11BufferedDraw>;

// The pump runs at least this often while the loop waits (the 10 ms of the timer pump).
constexpr int kPumpIntervalMs = 10;

}  // namespace

X11WindowToolkit::X11WindowToolkit() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

X11WindowToolkit::~X11WindowToolkit()
{
    // At exit or when the module is unloaded: our windows and our connection go with us, so that
    // nothing of ours is left in the host's process.
    releaseAll();
    releaseAllWindows();
    X11WindowImpl::closeDisplay();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void X11WindowToolkit::wakeFromOtherThread() noexcept
{
    if (m_wakeFd < 0 || windowThread() == std::this_thread::get_id())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
}

WindowToolkit::ImplPtr X11WindowToolkit::createWindowImpl(const ImplPtr& parent)
{
    return X11Impl::create(parent);
}

WindowToolkit::WindowPtr X11WindowToolkit::createNestedWindow(const vardun::com::ArbitraryType::Ptr& parent,
                                                              const Rectangle& area)
{
    auto impl = X11Impl::createNested(parent, area);
    return Window::create(impl, Window::Ptr());
}

void X11WindowToolkit::pump()
{
    // Only the window thread may pump: another thread queues its work with invokeLater instead.
    assert(!isPumpRunning() || windowThread() == std::this_thread::get_id());
    // Whoever pumps is the window thread: a host that never had startTimerPump called still gets
    // its timers served by the editor-idle call.
    startPump();
    // One pass is one unit of UI work: a thread saving the state meanwhile waits for its end. A pass
    // that cannot get the lock (a state thread stuck past the wait) is skipped, not thrown.
    if (!UILock::tryLockFor(UILock::kWindowWait)) {
        std::fprintf(stderr, "toolkit: the UI lock stayed taken; a pump pass was skipped\n");
        return;
    }
    struct Unlock {
        ~Unlock() { UILock::unlock(); }
    } unlock;
    X11WindowImpl::processEvents();
    pumpTimers();
    X11WindowImpl::paintWindows();
    if (X11WindowImpl::takeQuitRequest())
        m_quitPosted.store(true);
    X11WindowImpl::releaseDisplayIfIdle();
}

bool X11WindowToolkit::claimWindowThread()
{
    if (!isPumpRunning() || windowThread() == std::this_thread::get_id()) {
        startPump();
        return true;
    }
    if (X11WindowImpl::windowCount() != 0)
        return false;
    moveWindowThread();
    return true;
}

void X11WindowToolkit::mainLoop()
{
    startPump();
    m_quitPosted.store(false);
    while (!m_quitPosted.load()) {
        pump();
        if (m_quitPosted.load())
            break;
        waitForWork();
    }
    m_quitPosted.store(false);
    stopAll();
}

void X11WindowToolkit::waitForWork()
{
    int timeout = kPumpIntervalMs;
    if (auto deadline = nextDeadline()) {
        // Rounded up: a timer less than a millisecond away would otherwise make the wait 0 and the
        // loop spin until it is due.
        const auto left = (*deadline - vardun::com::Stopwatch::now() + 999'999) / 1'000'000;
        timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, kPumpIntervalMs));
    }
    const int fd = X11WindowImpl::connectionNumber();
    if (fd >= 0 && XPending(X11WindowImpl::display()) > 0)
        return;
    pollfd descriptors[2];
    nfds_t count = 0;
    if (fd >= 0)
        descriptors[count++] = pollfd{fd, POLLIN, 0};
    if (m_wakeFd >= 0)
        descriptors[count++] = pollfd{m_wakeFd, POLLIN, 0};
    if (count == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
        return;
    }
    ::poll(descriptors, count, timeout);
    // Work queued meanwhile is served by the next pump; the counter starts again.
    if (m_wakeFd >= 0) {
        std::uint64_t woken = 0;
        [[maybe_unused]] const auto taken = ::read(m_wakeFd, &woken, sizeof woken);
    }
}

Dimension X11WindowToolkit::getScreenSize()
{
    Display* display = X11WindowImpl::display();
    if (display == nullptr)
        return Dimension(0, 0);
    const int screen = DefaultScreen(display);
    return Dimension(DisplayWidth(display, screen), DisplayHeight(display, screen));
}

void X11WindowToolkit::invokeLater(std::function<void()> function, int delay, std::weak_ptr<void> tracked)
{
    auto timer = ToolkitTimerType::create(delay);
    timer->setRepetitions(0);
    auto call = [function = std::move(function)](void*, const TimerEvent&) { function(); };
    const std::weak_ptr<void> none;
    const bool isTracked = tracked.owner_before(none) || none.owner_before(tracked);
    if (isTracked)
        timer->addTrackedEventListener(std::move(call), tracked);
    else
        timer->addEventListener(std::move(call));
    // Served by this toolkit, also when another one is the default.
    timer->setInitialDelay(delay);
    queueStart(timer);
    wakeFromOtherThread();
}

void X11WindowToolkit::quit()
{
    invokeLater([this] { m_quitPosted.store(true); }, 50);
}

}  // namespace vardun::tavik::components
