/*
 * Work from any thread reaches one lazily started toolkit thread through post, which starts the
 * loop under m_mutex and then queues on the toolkit. run builds on post: it wraps the work, waits
 * for a shared result and passes an exception back to the caller. m_mutex guards the thread handle
 * and id, and is not held while work runs.
 */
#include "processing/interprocess/BridgeWindowThread.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace kel::processing::interprocess {

namespace ex = vardun::com::exceptions;
using vardun::tavik::components::WindowToolkit;

BridgeWindowThread& BridgeWindowThread::instance()
{
    static BridgeWindowThread s_instance;
    return s_instance;
}

BridgeWindowThread::~BridgeWindowThread() { stop(); }

void BridgeWindowThread::start()
{
    // Under m_mutex.
    if (m_thread.joinable())
        return;
    std::promise<void> started;
    auto ready = started.get_future();
    m_thread = std::thread([&started] {
        auto* toolkit = WindowToolkit::getDefaultToolkit();
        toolkit->startTimerPump();
        started.set_value();
        try {
            toolkit->mainLoop();
        } catch (...) {
            // Nothing leaves a thread entry; the hand-overs then time out.
        }
    });
    m_id = m_thread.get_id();
    // The caller holds m_mutex during this wait, so the new thread must signal before it does
    // anything that takes that mutex. The wait also keeps the captured promise in scope until it
    // is set.
    ready.wait();
}

void BridgeWindowThread::post(std::function<void()> work, int delayMs)
{
    {
        const std::lock_guard lock(m_mutex);
        start();
    }
    WindowToolkit::getDefaultToolkit()->invokeLater(std::move(work), delayMs);
}

void BridgeWindowThread::run(std::function<void()> work, std::int64_t timeoutMs)
{
    // Queued work could not start while this thread waited for it, so a nested call with the
    // default limit would block 10000 ms and then throw; it runs inline instead.
    if (isWindowThread()) {
        work();
        return;
    }
    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::exception_ptr error;
    };
    // Shared with the queued work, because after a timeout this frame is gone while the work may
    // still finish and write its result.
    auto outcome = std::make_shared<Outcome>();
    post([outcome, work = std::move(work)] {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Locked only after work returns: wait_for needs this mutex to come back, so holding it
        // during a hanging call would defeat the timeout.
        const std::lock_guard lock(outcome->mutex);
        outcome->error = error;
        outcome->finished = true;
        outcome->done.notify_all();
    });
    std::unique_lock lock(outcome->mutex);
    if (!outcome->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return outcome->finished; }))
        throw ex::IllegalStateException("the bridge's window thread did not answer",
                                        "processing/interprocess/BridgeWindowThread", std::to_string(__LINE__));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

bool BridgeWindowThread::isRunning() const
{
    const std::lock_guard lock(m_mutex);
    return m_thread.joinable();
}

bool BridgeWindowThread::isWindowThread() const
{
    const std::lock_guard lock(m_mutex);
    return m_thread.joinable() && m_id == std::this_thread::get_id();
}

void BridgeWindowThread::stop()
{
    // Taken out under the lock but joined outside it, since work finishing on the loop may call
    // isWindowThread, which locks m_mutex.
    std::thread thread;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        thread.swap(m_thread);
    }
    WindowToolkit::getDefaultToolkit()->quit();
    thread.join();
}

void BridgeWindowThread::requireDisplay()
{
    if (vardun::tavik::components::X11WindowImpl::display() == nullptr)
        throw ex::IllegalStateException("the bridge has no display: the editor cannot open",
                                        "processing/interprocess/BridgeWindowThread", std::to_string(__LINE__));
}

}  // namespace kel::processing::interprocess
