// Work filed to run before paints: each run calls every filed piece once in the order filed; a cut
// piece runs no more, also when an earlier piece of the same run cut it; a piece filed during a run
// runs from that run's next piece on; a piece that throws leaves the others to run; cutting from
// another thread waits for a run under way.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "vardun/tavik/components/windows/PrePaint.h"

namespace {

using vardun::tavik::components::PrePaint;

/// Files pieces that note their name in one list when they run.
class Pieces {
public:
    PrePaint::Filing file(const std::string& name, std::function<void()> also = {})
    {
        return PrePaint::file([this, name, also] {
            ran.push_back(name);
            if (also)
                also();
        });
    }
    /// What one run called.
    std::vector<std::string> run()
    {
        ran.clear();
        PrePaint::run();
        return ran;
    }
    std::vector<std::string> ran;
};

using Names = std::vector<std::string>;

TEST(PrePaint, aRunCallsEachFiledPieceOnceInTheOrderFiledUntilItsFilingEnds)
{
    const std::size_t filed = PrePaint::filedCount();
    Pieces pieces;
    auto first = pieces.file("first");
    {
        auto second = pieces.file("second");
        auto third = pieces.file("third");
        EXPECT_EQ(PrePaint::filedCount(), filed + 3);
        EXPECT_EQ(pieces.run(), (Names{"first", "second", "third"}));
        second.cut();
        EXPECT_FALSE(second.isFiled());
        EXPECT_EQ(pieces.run(), (Names{"first", "third"}));
        // A filing moved elsewhere keeps its piece filed under its new owner.
        PrePaint::Filing moved = std::move(third);
        EXPECT_FALSE(third.isFiled());
        EXPECT_EQ(pieces.run(), (Names{"first", "third"}));
    }
    EXPECT_EQ(pieces.run(), Names{"first"}) << "the filings' ends took their pieces out";
    first.cut();
    EXPECT_EQ(PrePaint::filedCount(), filed);
}

TEST(PrePaint, piecesFiledOrCutDuringARunCountFromTheRunsNextPieceOn)
{
    Pieces pieces;
    PrePaint::Filing late;
    PrePaint::Filing cutByFirst;
    PrePaint::Filing self;
    auto first = pieces.file("first", [&] {
        cutByFirst.cut();
        if (!late.isFiled())
            late = pieces.file("late");
    });
    cutByFirst = pieces.file("cut by first");
    self = pieces.file("cuts itself", [&] { self.cut(); });
    EXPECT_EQ(pieces.run(), (Names{"first", "cuts itself", "late"}));
    EXPECT_EQ(pieces.run(), (Names{"first", "late"}));
}

TEST(PrePaint, aPieceThatThrowsLeavesTheOthersToRun)
{
    Pieces pieces;
    auto failing = pieces.file("failing", [] { throw std::runtime_error("a view that failed"); });
    auto after = pieces.file("after");
    Names ran;
    EXPECT_NO_THROW(ran = pieces.run());
    EXPECT_EQ(ran, (Names{"failing", "after"}));
}

TEST(PrePaint, cuttingFromAnotherThreadWaitsForARunUnderWay)
{
    std::atomic<bool> running{false};
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    auto slow = PrePaint::file([&] {
        running = true;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!release && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ended = true;
    });
    std::thread window([] { PrePaint::run(); });
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!running && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(running) << "the run never reached the piece";
    std::thread cutter([&] {
        slow.cut();
        EXPECT_TRUE(ended) << "the cut came back while its piece still ran";
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    cutter.join();
    window.join();
}

}  // namespace
