/*
 * Exercises jobs that are posted now and run later on a worker, and the delay notices a graph
 * sends when its latency changes. Tests usually post or edit, poll with eventually until the queue
 * is empty or a notice has come, and then let workerPassed go by to show that nothing more
 * happens. Jobs and notices can run beside the test thread, so what they write is atomic or kept
 * under the listener's mutex. Jobs capture the test's locals by reference, so these have to
 * outlive them.
 */
#include <gtest/gtest.h>

#include "processing/base/AudioThread.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "graph/GraphTestSupport.h"
#include "processing/graph/GraphIdleHandler.h"
#include "support/DelayAdapter.h"
#include "support/WorkerPace.h"

namespace {

using namespace corvane::test;
using namespace std::chrono_literals;
using Handler = processing::Graph::IdleHandler;
constexpr std::chrono::milliseconds interval{Handler::kIntervalMs};

TEST(GraphIdleHandler, jobsPostedTogetherRunOnceAtTheNextTickThenTheTimerStops)
{
    auto handler = std::make_shared<Handler>();
    std::atomic<int> runs[3] = {0, 0, 0};
    std::atomic<std::thread::id> thread{};
    // r names an array element, not a loop copy, so a job's reference stays valid once the loop
    // has moved on.
    for (auto& r : runs)
        handler->post([&r, &thread] {
            ++r;
            thread = std::this_thread::get_id();
        });
    EXPECT_TRUE(handler->getTimer()->isRunning());
    ASSERT_TRUE(eventually([&] { return handler->getNumPending() == 0; }));
    // Read without a further wait: once the pending count shows zero, the timer has to be stopped
    // already.
    EXPECT_FALSE(handler->getTimer()->isRunning());
    // Two more intervals of the handler's timer on the worker: nothing runs again.
    ASSERT_EQ(workerPassed(interval), "");
    for (auto& r : runs)
        EXPECT_EQ(r.load(), 1);
    // A thread id that no job has set would differ too, so this relies on the counts of 1 above to
    // show that the jobs ran.
    EXPECT_NE(thread.load(), std::this_thread::get_id());

    // The next post starts the timer again.
    std::atomic<int> later{0};
    handler->post([&] { ++later; });
    EXPECT_TRUE(eventually([&] { return later.load() == 1; }));
}

TEST(GraphIdleHandler, aJobMayPostAnotherWhichRunsOnce)
{
    auto handler = std::make_shared<Handler>();
    std::atomic<int> second{0};
    // handler is captured by reference, so the queued job does not own the handler whose queue it
    // sits in; a copy of the pointer would form a cycle.
    handler->post([&] { handler->post([&] { ++second; }); });
    // Both parts are needed, since the count alone could be zero before the outer job has posted
    // the inner one.
    ASSERT_TRUE(eventually([&] { return handler->getNumPending() == 0 && second.load() == 1; }));
    ASSERT_EQ(workerPassed(interval), "");
    EXPECT_EQ(second.load(), 1);
    EXPECT_FALSE(handler->getTimer()->isRunning());
}

TEST(GraphIdleHandler, aThrowingJobIsReportedAndDropped)
{
    auto handler = std::make_shared<Handler>();
    std::atomic<int> tries{0};
    // Capture starts before the post, because the job may run and report on the worker at any
    // moment after it.
    testing::internal::CaptureStderr();
    handler->post([&] {
        ++tries;
        throw std::runtime_error("job failed");
    });
    ASSERT_TRUE(eventually([&] { return handler->getNumPending() == 0; }));
    // The result is kept and asserted only after the capture has ended, so a failure here cannot
    // leave stderr redirected for later tests.
    const auto passed = workerPassed(interval);
    const auto log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(passed, "");
    EXPECT_EQ(tries.load(), 1);
    EXPECT_NE(log.find("job failed"), std::string::npos);
    EXPECT_FALSE(handler->getTimer()->isRunning());
}

TEST(GraphIdleHandler, pendingJobsDieWithTheHandler)
{
    auto handler = std::make_shared<Handler>();
    std::atomic<int> runs{0};
    handler->post([&] { ++runs; });
    // The job captures runs alone, so it does not keep the handler alive. The count of 0 after the
    // wait shows that destruction does not run what is queued.
    handler.reset();
    ASSERT_EQ(workerPassed(interval), "");
    EXPECT_EQ(runs.load(), 0);
}

/// Collects the graph's delay notices.
struct DelayListener {
    explicit DelayListener(processing::Graph& graph)
    {
        connection = graph.addEventListener([this](void* sender, const processing::GraphDelayChanged& event) {
            std::lock_guard lock(mutex);
            delays.push_back(event.processDelay);
            senders.push_back(sender);
        });
    }
    // Returns a copy, so callers need no lock. Two calls in one condition may see different lists,
    // which is harmless because delays only grows.
    std::vector<int> get()
    {
        std::lock_guard lock(mutex);
        return delays;
    }
    std::mutex mutex;
    std::vector<int> delays;
    std::vector<void*> senders;
    // Declared last and so destroyed first: the slot is disconnected before the vectors and the
    // mutex it uses are gone.
    boost::signals2::scoped_connection connection;
};

TEST(GraphDelayNotice, anAdaptersNewLatencyReordersAndAnnouncesTheDelay)
{
    GraphFixture f;
    DelayListener listener(*f.graph);
    auto adapter = DelayAdapter::create(f.host, 1, 1, 10);
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(adapter);
        janitor->connect(f.graph->getStartNode(), adapter->getInputNode(0));
        janitor->connect(adapter->getOutputNode(0), f.graph->getEndNode());
    }
    ASSERT_TRUE(eventually([&] { return !listener.get().empty() && listener.get().back() == 10; }));
    EXPECT_EQ(listener.senders.back(), f.graph.get());

    // Other property names, even close ones, change nothing: no job is posted for them.
    ASSERT_TRUE(eventually([&] { return f.graph->getIdleHandler()->getNumPending() == 0; }))
        << f.graph->getIdleHandler()->getNumPending() << " jobs still pending";
    // The baseline is taken with the queue empty, so notices caused by wiring the adapter are not
    // counted as new ones below.
    const auto before = listener.get().size();
    // These differ from the announced property by a capital and by a trailing space, so the name
    // has to match exactly.
    adapter->announce("Process delay");
    adapter->announce("process delay ");
    EXPECT_EQ(f.graph->getIdleHandler()->getNumPending(), 0u);
    ASSERT_EQ(workerPassed(interval), "");
    EXPECT_EQ(listener.get().size(), before);

    adapter->setLatency(256);
    ASSERT_TRUE(eventually([&] { return listener.get().size() > before; }));
    EXPECT_EQ(listener.get().back(), 256);
    EXPECT_EQ(f.graph->getProcessDelay(), 256);
}

// An adapter may announce a new latency on the audio thread (a hosted plug-in does): the graph hands
// the reorder over instead of posting its job there, and it still happens.
TEST(GraphDelayNotice, aLatencyAnnouncedOnTheAudioThreadStillReorders)
{
    GraphFixture f;
    DelayListener listener(*f.graph);
    auto adapter = DelayAdapter::create(f.host, 1, 1, 0);
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(adapter);
        janitor->connect(f.graph->getStartNode(), adapter->getInputNode(0));
        janitor->connect(adapter->getOutputNode(0), f.graph->getEndNode());
    }
    {
        // Marks this thread as the audio thread until the block closes; the wait below runs
        // outside it.
        const processing::AudioThread::Scope audio;
        // The reorder is handed to another thread, which may have posted it by the time this thread
        // could look: what counts is that it arrives.
        adapter->setLatency(77);
    }
    ASSERT_TRUE(eventually([&] { return !listener.get().empty() && listener.get().back() == 77; }));
    EXPECT_EQ(f.graph->getProcessDelay(), 77);
}

TEST(GraphDelayNotice, anEditThatKeepsTheDelayAnnouncesNothing)
{
    GraphFixture f;
    DelayListener listener(*f.graph);
    auto a = f.add("A");
    f.connect(a, f.graph->getEndNode());
    auto b = f.add("B");
    f.connect(b, f.graph->getEndNode());
    // Whatever the edits posted has run (and two intervals more have passed) before the listener is read.
    ASSERT_TRUE(eventually([&] { return f.graph->getIdleHandler()->getNumPending() == 0; }))
        << f.graph->getIdleHandler()->getNumPending() << " jobs still pending";
    ASSERT_EQ(workerPassed(interval), "");
    EXPECT_TRUE(listener.get().empty());
}

TEST(GraphDelayNotice, removingAnAdapterEndsItsRegistrations)
{
    GraphFixture f;
    DelayListener listener(*f.graph);
    auto adapter = DelayAdapter::create(f.host, 1, 1, 0);
    {
        auto janitor = f.graph->getJanitor();
        janitor->addProcessAdapter(adapter);
        janitor->removeProcessAdapter(adapter);
    }
    // The test still owns the adapter, so it can announce after its removal. The graph must have
    // let go of it when it was removed.
    adapter->setLatency(100);
    EXPECT_EQ(f.graph->getIdleHandler()->getNumPending(), 0u);  // no reorder job for a stranger
    EXPECT_TRUE(listener.get().empty());
}

}  // namespace
