#include "vardun/com/threads/WorkerThread.h"

#include <cstdio>
#include <mutex>

#include "vardun/com/threads/detail/WorkerLoop.h"

namespace vardun::com {

namespace {

// The strong pointer holds a new worker until getTimerWorker hands it out; the weak one finds the
// live worker. A worker is never released while `mutex` is held: its end runs timer destructors.
// Once they are gone (module unload, process end) no worker is made or found any more.
constinit bool s_pointersGone = false;

struct WorkerPointers {
    std::mutex mutex;
    std::shared_ptr<WorkerThread> pending;
    std::weak_ptr<WorkerThread> alive;

    ~WorkerPointers()
    {
        std::shared_ptr<WorkerThread> last;
        {
            std::lock_guard lock(mutex);
            last.swap(pending);
        }
        last.reset();  // joins the worker if nobody else holds it
        s_pointersGone = true;
    }
};

WorkerPointers& pointers()
{
    static WorkerPointers instance;
    return instance;
}

void runLoop(std::shared_ptr<WorkerThread::Loop> loop)
{
    for (;;) {
        // A handler that throws must not end the host: report it and keep serving the other timers.
        try {
            loop->context.run();
            return;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "timer worker: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "timer worker: unknown exception\n");
        }
    }
}

}  // namespace

WorkerThread::WorkerThread() : m_loop(std::make_shared<Loop>())
{
    m_thread = std::thread(runLoop, m_loop);
    m_threadId = m_thread.get_id();
}

WorkerThread::~WorkerThread()
{
    m_loop->work.reset();
    m_loop->context.stop();
    if (isWorkerThread()) {
        // The last reference went in one of our own handlers: the thread cannot join itself. The loop
        // returns after this handler; the thread keeps the loop alive until then.
        m_thread.detach();
        return;
    }
    m_thread.join();
}

std::shared_ptr<WorkerThread> WorkerThread::acquire()
{
    if (s_pointersGone)
        return nullptr;
    auto& p = pointers();
    std::lock_guard lock(p.mutex);
    if (auto worker = p.alive.lock())
        return worker;
    auto worker = std::make_shared<WorkerThread>();
    p.pending = worker;
    p.alive = worker;
    return worker;
}

std::shared_ptr<WorkerThread> WorkerThread::current()
{
    if (s_pointersGone)
        return nullptr;
    auto& p = pointers();
    std::lock_guard lock(p.mutex);
    return p.alive.lock();
}

std::shared_ptr<WorkerThread> getTimerWorker()
{
    if (!WorkerThread::acquire())
        return nullptr;
    auto& p = pointers();
    std::lock_guard lock(p.mutex);
    std::shared_ptr<WorkerThread> handedOver;
    handedOver.swap(p.pending);
    return handedOver;
}

}  // namespace vardun::com
