/*
 * Checks who holds the graph lock, for how long, and what happens to those who wait. A transaction
 * runs from the first getJanitor call to the release of its last reference. Requests from the same
 * thread share it, while another thread waits and gets a DeadLockException when the limit passes.
 * The order is worked out at the end of the transaction, on whichever thread drops the last
 * reference, and the lock is freed even if a hook throws there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "graph/GraphTestSupport.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/threads/TimedLock.h"

namespace {

using namespace corvane::test;
using namespace std::chrono_literals;
using processing::Graph;

class GraphTransaction : public ::testing::Test {
protected:
    void SetUp() override { vardun::com::LockWaits::setTestDivisor(300); }  // 30 s become 100 ms
    // The divisor outlasts the test object, so without this later tests in the same process would
    // time out early.
    void TearDown() override { vardun::com::LockWaits::setTestDivisor(1); }
};

TEST_F(GraphTransaction, nestedRequestsOnOneThreadShareTheTransaction)
{
    GraphFixture f;
    auto a = f.add("A");
    auto& g = *f.graph;
    EXPECT_FALSE(g.getGraphLock().isLocked());
    auto outer = g.getJanitor();
    EXPECT_TRUE(g.getGraphLock().isLocked());
    {
        auto inner = g.getJanitor();
        EXPECT_EQ(inner, outer);
        inner->removeEdge(a, a);
    }
    EXPECT_TRUE(g.getGraphLock().isLocked());  // releasing the inner reference does nothing
    outer.reset();
    EXPECT_FALSE(g.getGraphLock().isLocked());
}

TEST_F(GraphTransaction, aSharedLockIsTheOneTransactionsTakeFromThenOn)
{
    GraphFixture f;
    auto& g = *f.graph;
    auto shared = std::make_shared<processing::GraphLock>();
    // A transaction that waited for the graph's own lock while it was replaced holds the graph's
    // lock of the moment once it runs, whichever of the two went first.
    auto held = g.getJanitor();
    auto waiting = std::async(std::launch::async, [&g] {
        auto janitor = g.getJanitor();
        return g.getGraphLock().isLocked();
    });
    auto sharing = std::async(std::launch::async, [&g, shared] { g.shareGraphLock(shared); });
    // The pause only makes it likely that both threads are already waiting; the checks hold in
    // whatever order they run.
    std::this_thread::sleep_for(20ms);
    held.reset();
    ASSERT_EQ(sharing.wait_for(5s), std::future_status::ready);
    // Rethrows here whatever shareGraphLock threw on its thread.
    sharing.get();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(waiting.get());
    EXPECT_EQ(&g.getGraphLock(), shared.get());
    {
        auto janitor = g.getJanitor();
        EXPECT_TRUE(shared->isLocked());
    }
    EXPECT_FALSE(shared->isLocked());
    // Whoever else holds the shared lock (a block of the plug-in) keeps transactions out.
    shared->lock();
    // This very thread holds the lock, yet the call times out: a thread shares a running
    // transaction, not a bare hold on the lock.
    EXPECT_THROW(g.getJanitor(), vardun::com::DeadLockException);
    shared->unlock();
    EXPECT_NO_THROW(g.getJanitor());
}

TEST_F(GraphTransaction, theConstructorsTransactionNeitherLocksNorOrders)
{
    auto host = std::make_shared<FakeHostInfo>();
    // Built directly instead of through Graph::create, so only the constructor's work shows: start
    // node, end node and terminator, and no prepared block size.
    Graph graph(host);
    EXPECT_FALSE(graph.getGraphLock().isLocked());
    EXPECT_EQ(graph.getPreparedBlockSize(), 0);  // never ordered
    EXPECT_EQ(boost::num_vertices(graph.getNodeGraph()), 3u);
    EXPECT_EQ(graph.getTerminatorNode()->getVertexIndex(), 2);
}

TEST_F(GraphTransaction, anotherThreadWaitsForItsOwnTransaction)
{
    GraphFixture f;
    auto mine = f.graph->getJanitor();
    // The other thread notes whether this one's transaction still lived when it got its own: it
    // must have waited for the end, however late it asked.
    std::atomic<bool> asking{false};
    std::atomic<bool> mineLives{true};
    std::atomic<bool> gotWhileMineLived{false};
    auto other = std::async(std::launch::async, [&] {
        vardun::com::LockWaits::setTestDivisor(1);  // this thread waits with the real 30 s
        asking = true;
        auto janitor = f.graph->getJanitor();
        gotWhileMineLived = mineLives.load();
        // The pointer is only compared as an address; the janitor behind it is released when this
        // function returns.
        return janitor.get();
    });
    ASSERT_TRUE(eventually([&] { return asking.load(); })) << "the other thread did not start";
    const auto* first = mine.get();
    // Cleared before the release. The other way round, the other thread could get its janitor in
    // between and still read true.
    mineLives = false;
    mine.reset();
    EXPECT_NE(other.get(), first);
    EXPECT_FALSE(gotWhileMineLived.load()) << "the other thread got a transaction while this one's lived";
    EXPECT_FALSE(f.graph->getGraphLock().isLocked());
}

TEST_F(GraphTransaction, waitingEndsWithTheDeadlockException)
{
    GraphFixture f;
    auto mine = f.graph->getJanitor();
    auto other = std::async(std::launch::async, [&] {
        try {
            f.graph->getJanitor();
            return std::string("no exception");
        } catch (const vardun::com::DeadLockException& e) {
            return e.getMessage() + " " + e.getSourceFile() + ":" + e.getLine();
        }
    });
    // The transaction must still be held here, so that the wait can end only by timing out.
    // Releasing it sooner could yield "no exception".
    EXPECT_EQ(other.get(), "deadlock exception processing/Graph:476");
    mine.reset();
    EXPECT_FALSE(f.graph->getGraphLock().isLocked());
}

TEST_F(GraphTransaction, aTransactionMayEndOnAnotherThread)
{
    GraphFixture f;
    auto a = f.add("A", 16);
    auto janitor = f.graph->getJanitor();
    janitor->connect(f.graph->getStartNode(), a);
    janitor->connect(a, f.graph->getEndNode());
    // The move hands over the only reference, so the reset on the new thread ends the transaction
    // there. A copy left behind would keep the lock held.
    std::thread([j = std::move(janitor)]() mutable { j.reset(); }).join();
    EXPECT_FALSE(f.graph->getGraphLock().isLocked());
    // A delay of 16 shows that the reorder ran on the other thread.
    EXPECT_EQ(f.graph->getProcessDelay(), 16);
    EXPECT_NO_THROW(f.graph->getJanitor());
}

TEST_F(GraphTransaction, aFailingHookIsReportedAndTheLockFreed)
{
    struct Throwing : processing::NOPNode {
        Throwing() : NOPNode("throwing") {}
        void hostSettingsChanged() override { throw std::runtime_error("hook failed"); }
    };
    GraphFixture f;
    f.graph->getJanitor()->addNode(processing::makeObject<Throwing>());
    // Capturing has to begin before the scope, because the hook throws when the scope closes and
    // not in updateHostSettings.
    testing::internal::CaptureStderr();
    {
        auto janitor = f.graph->getJanitor();
        janitor->updateHostSettings();
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("hook failed"), std::string::npos);
    EXPECT_FALSE(f.graph->getGraphLock().isLocked());
}

}  // namespace
