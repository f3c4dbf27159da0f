/*
 * Gives a plug-in timers and descriptor watching on top of toolkit timers: each registered timer
 * gets one of its own, while the descriptors share a single polling timer that starts with the
 * first of them and stops once none is left. One mutex guards both lists and the shared timer. It
 * is released before a handler is called, so a handler may register or unregister from inside its
 * own call.
 */
#include "processing/pluginTypes/vst3/VST3RunLoop.h"

#include <poll.h>

#include <algorithm>
#include <atomic>

#include "vardun/tavik/components/windows/ToolkitTimer.h"

namespace kel::processing {

namespace vst3 = platform::vst3;
using vardun::tavik::components::TimerEvent;
using vardun::tavik::components::ToolkitTimerType;

namespace {

// How often registered descriptors are looked at.
constexpr int kPollIntervalMs = 10;
// A plug-in's interval is outside input: kept within what a toolkit timer takes.
constexpr vst3::TimerInterval kLongestInterval = 24u * 3600u * 1000u;

}  // namespace

// One entry of either list: a timer entry fills timerHandler and timer, a descriptor entry
// eventHandler and fd, and the rest keep their defaults. A callback may still hold an entry after
// its removal; active, cleared on removal, tells it not to call the handler.
struct VST3RunLoop::Registration {
    vst3::ITimerHandler* timerHandler = nullptr;
    vst3::IEventHandler* eventHandler = nullptr;
    int fd = -1;
    std::shared_ptr<vardun::com::ITimer> timer;
    std::atomic<bool> active{true};
};

VST3RunLoop::~VST3RunLoop()
{
    dropAll();
}

vst3::tresult VST3RunLoop::queryInterface(const vst3::TUID iid, void** object)
{
    if (object == nullptr)
        return vst3::kInvalidArgument;
    if (vst3::FUnknown::iid.matches(iid) || vst3::IRunLoop::iid.matches(iid)) {
        *object = static_cast<vst3::IRunLoop*>(this);
        return vst3::kResultOk;
    }
    *object = nullptr;
    return vst3::kNoInterface;
}

vst3::tresult VST3RunLoop::registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return vst3::kInvalidArgument;
    try {
        auto registration = std::make_shared<Registration>();
        registration->timerHandler = handler;
        // A request for 100000000 ms becomes 86400000, one day, which also keeps the cast to int
        // in range.
        auto timer = ToolkitTimerType::create(static_cast<int>(std::min(milliseconds, kLongestInterval)));
        timer->setRepetitions(-1);
        // The registration owns the timer and the timer its listener, so a strong pointer in the
        // listener would close a cycle and keep them alive.
        std::weak_ptr<Registration> weak = registration;
        timer->addTrackedEventListener(
            [weak](void*, const TimerEvent&) {
                auto alive = weak.lock();
                if (!alive || !alive->active.load())
                    return;
                try {
                    alive->timerHandler->onTimer();
                } catch (...) {
                    // a plug-in's exception ends here, on our window thread
                }
            },
            std::weak_ptr<int>(m_lifetime));
        registration->timer = timer;
        {
            // Listed before it is started, so that unregisterTimer can already find the entry when
            // the first tick comes.
            const std::lock_guard<std::mutex> guard(m_mutex);
            m_timers.push_back(registration);
        }
        timer->start();
        return vst3::kResultOk;
    } catch (...) {
        return vst3::kInternalError;
    }
}

// Removes every timer of this handler, since one handler may have registered several; a handler
// with none answers kInvalidArgument.
vst3::tresult VST3RunLoop::unregisterTimer(vst3::ITimerHandler* handler)
{
    std::vector<std::shared_ptr<Registration>> gone;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            if ((*it)->timerHandler == handler) {
                gone.push_back(*it);
                it = m_timers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& registration : gone) {
        // Cleared before the stop, so that a tick already on its way finds the flag down and calls
        // nothing.
        registration->active = false;
        registration->timer->stop();
    }
    return gone.empty() ? vst3::kInvalidArgument : vst3::kResultOk;
}

vst3::tresult VST3RunLoop::registerEventHandler(vst3::IEventHandler* handler, vst3::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return vst3::kInvalidArgument;
    try {
        auto registration = std::make_shared<Registration>();
        registration->eventHandler = handler;
        registration->fd = fd;
        std::shared_ptr<vardun::com::ITimer> start;
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            m_descriptors.push_back(registration);
            // Only the first descriptor makes the timer; later ones are picked up by the next
            // poll, which reads the list afresh.
            if (!m_pollTimer) {
                auto timer = ToolkitTimerType::create(kPollIntervalMs);
                timer->setRepetitions(-1);
                // The listener uses this, so it first checks that m_lifetime still exists.
                std::weak_ptr<int> lifetime = m_lifetime;
                timer->addTrackedEventListener(
                    [this, lifetime](void*, const TimerEvent&) {
                        if (lifetime.lock())
                            pollDescriptors();
                    },
                    std::weak_ptr<int>(m_lifetime));
                m_pollTimer = timer;
                start = timer;
            }
        }
        if (start)
            start->start();
        return vst3::kResultOk;
    } catch (...) {
        return vst3::kInternalError;
    }
}

vst3::tresult VST3RunLoop::unregisterEventHandler(vst3::IEventHandler* handler)
{
    bool found = false;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        for (auto it = m_descriptors.begin(); it != m_descriptors.end();) {
            if ((*it)->eventHandler == handler) {
                (*it)->active = false;
                it = m_descriptors.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
    }
    // Called with the lock released, because it takes the same non-recursive mutex.
    stopPollingIfIdle();
    return found ? vst3::kResultOk : vst3::kInvalidArgument;
}

void VST3RunLoop::pollDescriptors()
{
    std::vector<std::shared_ptr<Registration>> registrations;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        // The round works on a copy: handlers may change m_descriptors meanwhile, and the shared
        // pointers keep the entries alive until the round ends.
        registrations = m_descriptors;
    }
    if (registrations.empty())
        return;
    std::vector<pollfd> descriptors;
    descriptors.reserve(registrations.size());
    for (const auto& registration : registrations)
        descriptors.push_back(pollfd{registration->fd, POLLIN, 0});
    // The timeout of 0 makes poll return at once, so the window thread does not wait; no ready
    // descriptor and an error both end the round.
    if (::poll(descriptors.data(), descriptors.size(), 0) <= 0)
        return;
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        // The flag is read again for each entry: with two descriptors ready, if the first handler
        // unregisters the second, the second is skipped although its revents are set. POLLHUP and
        // POLLERR are reported without being requested, so a handler hears of a hang-up too.
        if ((descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0 || !registrations[i]->active.load())
            continue;
        try {
            registrations[i]->eventHandler->onFDIsSet(registrations[i]->fd);
        } catch (...) {
            // a plug-in's exception ends here
        }
    }
}

void VST3RunLoop::stopPollingIfIdle()
{
    std::shared_ptr<vardun::com::ITimer> timer;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_descriptors.empty() || !m_pollTimer)
            return;
        // Moving the pointer out leaves m_pollTimer null, so the next registered descriptor makes
        // a new timer.
        timer = std::move(m_pollTimer);
    }
    timer->stop();
}

// Empties both lists in one step under the lock, then silences the entries outside it. With
// m_descriptors empty, stopPollingIfIdle ends the shared timer as well; a repeated call finds
// nothing left to do.
void VST3RunLoop::dropAll() noexcept
{
    std::vector<std::shared_ptr<Registration>> timers;
    std::vector<std::shared_ptr<Registration>> descriptors;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        timers.swap(m_timers);
        descriptors.swap(m_descriptors);
    }
    try {
        for (auto& registration : timers) {
            registration->active = false;
            registration->timer->stop();
        }
        for (auto& registration : descriptors)
            registration->active = false;
        stopPollingIfIdle();
    } catch (...) {
        // stopping only queues requests
    }
}

// Counts registrations, not handlers: one handler with two timers and one descriptor counts as 3,
// and the shared polling timer is left out.
std::size_t VST3RunLoop::size() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_timers.size() + m_descriptors.size();
}

}  // namespace kel::processing
