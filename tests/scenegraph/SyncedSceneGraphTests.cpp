/*
 * Checks that the synchronised wrapper passes calls on to its scene graph under a recursive timed
 * lock. A counting graph shows whether a draw got through, and a second thread shows whether the
 * lock is held or free. Lock waits are shortened for the duration of each test, so a failed
 * attempt ends quickly.
 */
#include <gtest/gtest.h>

#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/svgComponents/SyncedSceneGraph.h"
#include "vardun/tavik/svg/graphicElements/SceneGraph.h"
#include "vardun/tavik/svg/graphicElements/content/Compound.h"

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace vardun::tavik::svg::graphicElements;
using vardun::tavik::components::SyncedSceneGraph;

namespace {

// A scene graph that counts the draws it receives and can be told to throw.
class CountingGraph : public SceneGraph {
public:
    static std::shared_ptr<CountingGraph> make() { return std::shared_ptr<CountingGraph>(new CountingGraph()); }
    void draw(const IDrawContext::Ptr&) override
    {
        // Counted before the throw, so a failing draw is included. The counter is atomic because
        // draws arrive from other threads.
        ++draws;
        if (fail)
            throw std::runtime_error("draw failed");
    }
    std::atomic<int> draws{0};
    bool fail = false;
};

struct LockWaits : ::testing::Test {
    LockWaits() { vardun::com::LockWaits::setTestDivisor(1000); }  // 30 s -> 30 ms
    // The divisor is static state shared by the whole program, so it is put back for the tests
    // that follow, even when a check has failed.
    ~LockWaits() override { vardun::com::LockWaits::setTestDivisor(1); }
};

}  // namespace

TEST_F(LockWaits, ForwardsEveryCallAndReentersOnTheSameThread)
{
    auto graph = CountingGraph::make();
    auto root = Compound::create();
    graph->addElement(root);
    graph->setIdName(root, "#root");
    SyncedSceneGraph synced(graph);
    EXPECT_EQ(synced.getElementById("#root"), root);
    EXPECT_EQ(synced.getRootElement(), root);
    EXPECT_TRUE(synced.setStyle(root, Style::fromString("stroke-width: 3")));
    EXPECT_EQ(graph->getStyleRef(root)->getStrokeWidth(), 3);

    // The test thread already owns the lock when draw() takes it again, which works because the
    // mutex is recursive.
    std::lock_guard<std::recursive_timed_mutex> held(synced.lock);
    synced.draw(IDrawContext::Ptr());
    EXPECT_EQ(graph->draws, 1);
}

TEST_F(LockWaits, ASecondThreadThatCannotGetTheLockRaisesAndForwardsNothing)
{
    auto graph = CountingGraph::make();
    auto synced = std::make_shared<SyncedSceneGraph>(graph);
    std::unique_lock<std::recursive_timed_mutex> held(synced->lock);
    // The attempt has to come from another thread, since the owner would simply re-enter. The wait
    // ends after about 30 ms, and get() returns while the lock is still held.
    auto other = std::async(std::launch::async, [&] {
        try {
            synced->draw(IDrawContext::Ptr());
        } catch (const vardun::com::DeadLockException& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    });
    EXPECT_NE(other.get().find("deadlock exception"), std::string::npos);
    EXPECT_EQ(graph->draws, 0);

    // Another wrapper of the same graph has its own lock.
    SyncedSceneGraph second(graph);
    // The first wrapper is still locked here, yet this draw goes through: two wrappers of one
    // graph do not exclude each other. get() waits for the draw and would rethrow its exception.
    std::async(std::launch::async, [&] { second.draw(IDrawContext::Ptr()); }).get();
    EXPECT_EQ(graph->draws, 1);
}

TEST_F(LockWaits, TheLockIsReleasedAfterAnException)
{
    auto graph = CountingGraph::make();
    SyncedSceneGraph synced(graph);
    graph->fail = true;
    EXPECT_THROW(synced.draw(IDrawContext::Ptr()), std::runtime_error);
    graph->fail = false;
    // A draw on the test thread would succeed even if the lock had been left held, so another
    // thread has to try. The total of 2 is the failed draw plus this one.
    std::async(std::launch::async, [&] { synced.draw(IDrawContext::Ptr()); }).get();
    EXPECT_EQ(graph->draws, 2);
}
