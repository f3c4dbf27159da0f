#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "processing/base/AudioThread.h"

namespace {

using processing::AudioThread;

bool currentOn(std::thread& thread, AudioThread::BlockMark* mark)
{
    bool inside = false;
    bool after = true;
    thread = std::thread([&] {
        {
            const AudioThread::BlockScope block(*mark);
            inside = AudioThread::isCurrent();
        }
        after = AudioThread::isCurrent();
    });
    thread.join();
    return inside && !after;
}

// An instance's blocks mark their thread only while they run, on whichever thread the host moves
// them to; scopes nested in a block end without taking the mark away.
TEST(AudioThreadMark, aBlockMarksItsThreadOnlyWhileItRuns)
{
    AudioThread::BlockMark mark;
    EXPECT_FALSE(AudioThread::isCurrent());
    for (int round = 0; round < 3; ++round) {
        const AudioThread::BlockScope block(mark);
        EXPECT_TRUE(AudioThread::isCurrent());
        {
            const AudioThread::Scope nested;
            EXPECT_TRUE(AudioThread::isCurrent());
        }
        EXPECT_TRUE(AudioThread::isCurrent());
    }
    EXPECT_FALSE(AudioThread::isCurrent());

    std::thread other;
    EXPECT_TRUE(currentOn(other, &mark));  // the blocks moved to another thread
    EXPECT_FALSE(AudioThread::isCurrent());
    {
        const AudioThread::BlockScope block(mark);  // and back
        EXPECT_TRUE(AudioThread::isCurrent());
    }
    EXPECT_FALSE(AudioThread::isCurrent());
}

// The mark names the thread of the instance's last block, for calls that ask whether they come from
// it: the first, one the host moves the blocks to, and each of several threads started one after
// the other (a new thread may take an ended one's place, and the blocks must still follow it).
TEST(AudioThreadMark, theMarkNamesTheThreadOfTheLastBlock)
{
    AudioThread::BlockMark mark;
    EXPECT_EQ(mark.lastThread(), std::thread::id{});
    const auto blockOn = [&mark](std::thread::id& seen, bool& current) {
        const AudioThread::BlockScope block(mark);
        seen = mark.lastThread();
        current = AudioThread::isCurrent();
    };
    std::thread::id seen;
    bool current = false;
    blockOn(seen, current);
    EXPECT_EQ(seen, std::this_thread::get_id());
    EXPECT_TRUE(current);
    for (int round = 0; round < 8; ++round) {
        std::thread::id self;
        std::thread host([&] {
            self = std::this_thread::get_id();
            blockOn(seen, current);
        });
        host.join();
        EXPECT_EQ(seen, self) << "round " << round;
        EXPECT_TRUE(current) << "round " << round;
        EXPECT_EQ(mark.lastThread(), self) << "round " << round;
        EXPECT_FALSE(AudioThread::isCurrent());
    }
    blockOn(seen, current);  // and back
    EXPECT_EQ(seen, std::this_thread::get_id());
    EXPECT_TRUE(current);
}

// More instances than kept entries: the ones without an entry mark their blocks as a scope does; a
// released entry serves the next instance.
TEST(AudioThreadMark, instancesBeyondTheKeptEntriesStillMarkTheirBlocks)
{
    std::vector<std::unique_ptr<AudioThread::BlockMark>> marks;
    for (unsigned i = 0; i < processing::detail::kBlockEntries + 2; ++i)
        marks.push_back(std::make_unique<AudioThread::BlockMark>());
    for (auto& mark : marks) {
        {
            const AudioThread::BlockScope block(*mark);
            EXPECT_TRUE(AudioThread::isCurrent());
        }
        EXPECT_FALSE(AudioThread::isCurrent());
    }
    marks.front().reset();
    auto late = std::make_unique<AudioThread::BlockMark>();
    std::thread thread;
    EXPECT_TRUE(currentOn(thread, late.get()));
    for (auto& mark : marks) {
        if (!mark)
            continue;
        const AudioThread::BlockScope block(*mark);
        EXPECT_TRUE(AudioThread::isCurrent());
    }
}

}  // namespace
