#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "AllocationCounter.h"
#include "ManualTimerDriver.h"
#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"
#include "processing/node/NOPNode.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"

namespace {

using corvane::test::AllocationScope;
using namespace processing::parameter;

TEST(AudioThreadAllocations, BlockPassingAllocatesNothingOnceSized)
{
    if (!AllocationScope::available())
        GTEST_SKIP() << "the sanitizers count allocations themselves";
    auto a = processing::makeObject<processing::NOPNode>("a");
    auto b = processing::makeObject<processing::NOPNode>("b");
    auto mix = processing::makeObject<processing::NOPNode>("mix");
    for (auto& n : {a, b, mix})
        n->resetForOrder(64);
    for (auto& n : {a, b}) {
        n->setActive(true);
        n->setConsumerCount(1);
        mix->addActiveInput(n.get());
    }
    b->setDelay(16);
    mix->setActive(true);
    mix->setDelay(16);
    mix->prepareStream(64);
    mix->setConsumerCount(3);
    mix->setNumFrameCopies(2);
    processing::Frames in;
    in.allocate(64);
    in.clear(64);
    auto cycle = [&] {
        a->pushAndCopy(in, 64);
        b->pushAndCopy(in, 64);
        mix->processNext(64);
        for (int i = 0; i < 3; ++i)
            mix->popFrames();
    };
    cycle();  // the spare blocks take the block length once
    AllocationScope scope;
    for (int i = 0; i < 10; ++i)
        cycle();
    EXPECT_EQ(scope.count(), 0);
}

TEST(AudioThreadAllocations, ParameterChangesThroughAConnectionAllocateNothing)
{
    if (!AllocationScope::available())
        GTEST_SKIP() << "the sanitizers count allocations themselves";
    auto source = Parameter::create(0);
    auto target = Parameter::create(0);
    auto connection = ParameterConnection::create(source, target);
    connection->addOperator(std::make_shared<OffsetConnection>());
    connection->addOperator(std::make_shared<ExpConnection>());
    source->setValue(0.1f);
    AllocationScope scope;
    for (int i = 1; i < 50; ++i)
        source->setValue(float(i) / 50.f);
    target->setValue(0.3f);
    EXPECT_EQ(scope.count(), 0);
}

TEST(AudioThreadAllocations, RetargetingARunningGlideAllocatesNothing)
{
    if (!AllocationScope::available())
        GTEST_SKIP() << "the sanitizers count allocations themselves";
    corvane::test::SteppedClock clock;  // keeps the glide from ending while the test runs
    auto source = Parameter::create(0);
    auto target = Parameter::create(0);
    auto connection = ParameterConnection::create(source, target);
    connection->getInertiaDuration()->setValue(0.5f);
    source->setValue(1.f);  // starts the glide: the timer's start is posted to the worker
    ASSERT_TRUE(connection->getAnimation()->isRunning());
    {
        AllocationScope scope;
        for (int i = 1; i < 50; ++i)
            source->setValue(float(i) / 50.f);
        EXPECT_EQ(scope.count(), 0);
    }
    connection->getAnimation()->stop();
}

// On the audio thread a glide is only noted; the hand-over thread starts it (which posts to the timer
// worker) and writes the inertia texts.
TEST(AudioThreadAllocations, AGlideAskedForOnTheAudioThreadStartsFromTheHandOverThread)
{
    if (!AllocationScope::available())
        GTEST_SKIP() << "the sanitizers count allocations themselves";
    corvane::test::SteppedClock clock;  // keeps the glide from ending while the test runs
    auto source = Parameter::create(0);
    auto target = Parameter::create(0);
    auto connection = ParameterConnection::create(source, target);
    connection->getInertiaDuration()->setValue(0.5f);
    ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::seconds(5)));
    {
        const processing::AudioThread::Scope audio;
        AllocationScope scope;
        source->setValue(1.f);
        connection->getInertiaDuration()->setValue(0.25f);
        connection->getInertiaType()->setValue(0.8f);
        EXPECT_EQ(scope.count(), 0);
    }
    ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::seconds(5)));
    EXPECT_TRUE(connection->getAnimation()->isRunning());
    EXPECT_EQ(connection->getAnimation()->getEndValue(), 1.0);
    EXPECT_EQ(connection->getAnimation()->getDuration(), 500);
    EXPECT_EQ(connection->getInertiaDuration()->getDisplay(), "500 ms");
    EXPECT_EQ(connection->getInertiaType()->getDisplay(), "quint");
    connection->getAnimation()->stop();
    EXPECT_FLOAT_EQ(target->getValue(), 1.f);
}

}  // namespace
