/*
 * Tests a connection that keeps two parameters in step: a change of the source runs forward
 * through the operators to the target, and a change of the target runs back through their
 * inverses. With an inertia duration of 0 the other side follows inside setValue; with a longer
 * one an animation on the timer worker moves it tick by tick. Glide tests step the clock by hand
 * and wait for real ticks. The rest covers writes from two threads and Boost archives, including
 * one of an older class version.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "ManualTimerDriver.h"
#include "processing/parameter/InverseConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"

namespace {

using namespace processing::parameter;
using corvane::test::SteppedClock;

// Two parameters starting at 0 and a connection between them. The member order matters, since the
// connection is built from the two declared before it. The recorders note the writes on both
// sides, so a test can see an echo that leaves the final values unchanged.
struct Connected : ::testing::Test {
    std::shared_ptr<Parameter> source = Parameter::create(0);
    std::shared_ptr<Parameter> target = Parameter::create(0);
    std::shared_ptr<ParameterConnection> connection = ParameterConnection::create(source, target);
    std::vector<float> sourceWrites, targetWrites;
    void SetUp() override
    {
        source->addValueChangedListener([this](void*, float v) { sourceWrites.push_back(v); });
        target->addValueChangedListener([this](void*, float v) { targetWrites.push_back(v); });
    }
};

TEST_F(Connected, WithoutInertiaEachSideFollowsAtOnceAndOnlyOnce)
{
    EXPECT_EQ(connection->getParameter(0)->getName(), "Inertia Duration");
    EXPECT_EQ(connection->getParameter(0)->getDisplay(), "0 ms");
    EXPECT_EQ(connection->getParameter(0)->getUnitText(), "ms");
    EXPECT_EQ(connection->getParameter(1)->getName(), "Inertia Type");
    EXPECT_EQ(connection->getParameter(1)->getDisplay(), "lin");
    EXPECT_EQ(connection->getParameter(2), nullptr);

    source->setValue(0.3f);
    EXPECT_EQ(target->getValue(), 0.3f);
    target->setValue(0.6f);
    EXPECT_EQ(source->getValue(), 0.6f);
    // Two entries a side: one write made by hand and one passed on by the connection. A change
    // that bounced back would add a third.
    EXPECT_EQ(sourceWrites, (std::vector<float>{0.3f, 0.6f}));
    EXPECT_EQ(targetWrites, (std::vector<float>{0.3f, 0.6f}));
}

TEST_F(Connected, ClampedTargetDoesNotBounceBack)
{
    // The target cuts 0.8 to 0.5. If that change travelled back, the source would drop to 0.5 as
    // well and record a second write.
    target->setMaximum(0.5f);
    source->setValue(0.8f);
    EXPECT_EQ(target->getValue(), 0.5f);
    EXPECT_EQ(source->getValue(), 0.8f);
    EXPECT_EQ(sourceWrites.size(), 1u);
}

TEST_F(Connected, ChangingAnOperatorParameterRecomputesTheTarget)
{
    auto offset = std::make_shared<OffsetConnection>();
    connection->addOperator(offset);
    source->setValue(0.4f);
    EXPECT_FLOAT_EQ(target->getValue(), 0.4f);
    // An offset of 0.7 adds 0.2, so 0.4 becomes 0.6. A change in an operator is worked out from
    // the source, which stays as it is.
    offset->getParameter(0)->setValue(0.7f);
    EXPECT_FLOAT_EQ(target->getValue(), 0.6f);
    EXPECT_FLOAT_EQ(source->getValue(), 0.4f);
    connection->removeOperator(offset);
    EXPECT_TRUE(connection->getOperators().empty());
}

// For chains of two and three operators that do not commute, moving the target moves the source to
// the value that the forward chain maps back onto the target.
TEST(ParameterConnectionChains, TargetChangesRunTheInverseChainBackToFront)
{
    auto offset = [] {
        auto op = std::make_shared<OffsetConnection>();
        op->getParameter(0)->setValue(0.6f);  // + 0.1
        return op;
    };
    auto half = [] {
        auto op = std::make_shared<MultiplierConnection>();
        op->getParameter(0)->setValue(0.05f);  // × 0.5
        return op;
    };
    auto inverse = [] { return std::make_shared<InverseConnection>(); };
    using Chain = std::vector<std::shared_ptr<ConnectionOperator>>;
    // Target values whose source lies inside 0..1 for the chain.
    const std::vector<std::pair<Chain, float>> cases = {{{offset(), half()}, 0.3f},
                                                        {{half(), offset()}, 0.3f},
                                                        {{offset(), half(), inverse()}, 0.6f},
                                                        {{inverse(), offset(), half()}, 0.3f}};
    for (const auto& [chain, y] : cases) {
        auto source = Parameter::create(0);
        auto target = Parameter::create(0);
        auto connection = ParameterConnection::create(source, target);
        for (const auto& op : chain)
            connection->addOperator(op);
        // For offset, half and a target of 0.3 the way back is 0.3 / 0.5 = 0.6, then 0.6 - 0.1 =
        // 0.5. Run front to back it would give 0.4, which maps forward to 0.25 and fails the
        // check.
        target->setValue(y);
        float forward = source->getValue();
        for (const auto& op : chain)
            forward = op->transform(forward);
        EXPECT_NEAR(forward, y, 1e-6f) << "chain of " << chain.size();
        // The target keeps exactly the value set by hand; it is not rewritten with the rounded
        // result of the forward chain.
        EXPECT_EQ(target->getValue(), y);
    }
}

TEST_F(Connected, DestroyedConnectionNoLongerCouples)
{
    // Both parameters outlive the connection here, so its listeners have to leave them when it
    // goes.
    connection.reset();
    source->setValue(0.9f);
    EXPECT_EQ(target->getValue(), 0.f);
}

TEST_F(Connected, InertiaSettingsShowTheirMeaning)
{
    // The duration is the value times 2000 ms, so 0.25 stands for 500 ms. The setting reaches both
    // the display and the animation.
    connection->getInertiaDuration()->setValue(0.25f);
    EXPECT_EQ(connection->getInertiaDuration()->getDisplay(), "500 ms");
    EXPECT_EQ(connection->getAnimation()->getDuration(), 500);
    connection->getInertiaType()->setValue(0.8f);
    EXPECT_EQ(connection->getInertiaType()->getDisplay(), "quint");
    EXPECT_EQ(connection->getAnimation()->getTweenKind(), 3);
    connection->getInertiaType()->setValue(0.2f);
    EXPECT_EQ(connection->getInertiaType()->getDisplay(), "lin");
}

// Glides run on the timer worker; the clock is stepped by hand, and each step waits for the next
// real tick, so the values seen are exact.
struct Gliding : Connected {
    SteppedClock clock;
    // Stops the worker's ticks while the fixture is still whole; the stepped clock and the
    // parameters are destroyed after this.
    void TearDown() override { connection->getAnimation()->stop(); }
    // Moves the clock, then waits until the animation has counted one more tick. The count is read
    // after the step, so a tick counted earlier does not end the wait. A failed assertion leaves
    // only this helper; the calling test goes on.
    void stepAndTick(int ms)
    {
        clock.advanceMs(ms);
        auto& animation = *connection->getAnimation();
        const int before = animation.getTickCount();
        // The limit uses the real clock, because the stepped one stands still while the test
        // waits.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (animation.getTickCount() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(animation.getTickCount(), before) << "no tick";
    }
};

TEST_F(Gliding, LinearSecondReachesItsEndAtTheFirstTickAtOrAfterTheDuration)
{
    connection->getInertiaDuration()->setValue(0.5f);  // 1000 ms
    source->setValue(1.f);
    // Starting a glide does not write the target; the first value comes with a tick.
    EXPECT_EQ(target->getValue(), 0.f);
    EXPECT_TRUE(connection->getAnimation()->isRunning());
    stepAndTick(500);
    EXPECT_FLOAT_EQ(target->getValue(), 0.5f);
    // 990 of 1000 ms have passed, so the glide is at 0.99 and still running. The next step lands
    // exactly on the duration, which already counts as the end.
    stepAndTick(490);
    EXPECT_FLOAT_EQ(target->getValue(), 0.99f);
    EXPECT_TRUE(connection->getAnimation()->isRunning());
    stepAndTick(10);
    EXPECT_EQ(target->getValue(), 1.f);
    EXPECT_FALSE(connection->getAnimation()->isRunning());
    EXPECT_EQ(sourceWrites, (std::vector<float>{1.f}));  // the source was never written back
    // A finished glide lets go of its parameter, which leaves the animation free for either
    // direction.
    EXPECT_EQ(connection->getAnimation()->getTarget(), nullptr);
}

TEST_F(Gliding, ZeroMillisecondsEndsOnTheFirstTick)
{
    // The value means 0.2 ms, shown as 0 ms. It is still above zero, so the change takes the glide
    // path and the target waits for a tick. That tick must give the end value although no time has
    // passed.
    connection->getInertiaDuration()->setValue(0.0001f);
    EXPECT_EQ(connection->getInertiaDuration()->getDisplay(), "0 ms");
    source->setValue(0.7f);
    stepAndTick(0);
    EXPECT_FLOAT_EQ(target->getValue(), 0.7f);
    EXPECT_FALSE(connection->getAnimation()->isRunning());
}

TEST_F(Gliding, MovingTheGlidingSideByHandDoesNotMoveTheOther)
{
    connection->getInertiaDuration()->setValue(0.5f);
    source->setValue(1.f);
    stepAndTick(100);
    // The hand-set value does not stop the glide: the next tick writes over it, and at 1100 ms the
    // target reaches its end at 1. The source must not follow the side being moved.
    target->setValue(0.05f);
    EXPECT_EQ(source->getValue(), 1.f);
    stepAndTick(1000);
    EXPECT_EQ(target->getValue(), 1.f);
    EXPECT_EQ(sourceWrites, (std::vector<float>{1.f}));
}

TEST_F(Gliding, QuinticCurve)
{
    connection->getInertiaDuration()->setValue(0.5f);
    connection->getInertiaType()->setValue(0.8f);
    source->setValue(1.f);
    stepAndTick(500);
    // Half of the duration on the quintic curve is 0.5 to the fifth power, 0.03125; the linear
    // curve would be at 0.5.
    EXPECT_FLOAT_EQ(target->getValue(), 0.03125f);
}

// The target was left at 0.5 by the direct path; the first glide heads for 0, which is also the
// fresh animation's end value: it must still run.
TEST_F(Gliding, GlideTowardThePreviousEndValueStillStarts)
{
    // The duration is still 0 here, so the target jumps to 0.5 at once. Inertia is switched on
    // afterwards for the way down.
    source->setValue(0.5f);
    ASSERT_EQ(target->getValue(), 0.5f);
    connection->getInertiaDuration()->setValue(0.5f);
    source->setValue(0.f);
    EXPECT_TRUE(connection->getAnimation()->isRunning());
    stepAndTick(1000);
    EXPECT_EQ(target->getValue(), 0.f);
    target->setValue(0.8f);  // the animation is free again: the other direction may glide
    stepAndTick(1000);
    EXPECT_FLOAT_EQ(source->getValue(), 0.8f);
}

// Both sides written from two threads while glides tick on the worker: the connection neither
// deadlocks nor races (run under ThreadSanitizer), and its glide always comes to an end.
TEST(ParameterConnectionThreads, ConcurrentWritesWhileGliding)
{
    auto source = Parameter::create(0);
    auto target = Parameter::create(0);
    auto connection = ParameterConnection::create(source, target);
    connection->getInertiaDuration()->setValue(0.01f);  // 20 ms
    // Steps of 7 modulo 100 make successive values differ, so each write is a real change; the
    // seeds give the two threads different sequences. 400 writes with pauses of at least 250 µs
    // take 100 ms or more, several times the 20 ms of a glide, so writes meet glides at many
    // stages.
    auto writer = [](const std::shared_ptr<Parameter>& p, int seed) {
        for (int i = 0; i < 400; ++i) {
            p->setValue(float((i * 7 + seed) % 100) / 100.f);
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    };
    std::thread a(writer, source, 3);
    std::thread b(writer, target, 51);
    a.join();
    b.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The last tick stops the animation first and lets its parameter go just after, outside the
    // animation's lock: both must have happened by the deadline.
    const auto settled = [&] {
        return !connection->getAnimation()->isRunning() && connection->getAnimation()->getTarget() == nullptr;
    };
    while (!settled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(connection->getAnimation()->isRunning()) << "the glide did not end within 5 s";
    EXPECT_EQ(connection->getAnimation()->getTarget(), nullptr) << "the glide ended but kept its parameter";
}

// The list serves writer and reader alike. Boost numbers classes by their place in it and stores
// the numbers, so a different order on one side would load the wrong types.
template <class Archive>
void registerTypes(Archive& ar)
{
    ar.template register_type<Parameter>();
    ar.template register_type<InverseConnection>();
    ar.template register_type<OffsetConnection>();
    ar.template register_type<ParameterConnection>();
}

TEST_F(Connected, ArchiveRoundTripReconnectsEverything)
{
    auto offset = std::make_shared<OffsetConnection>();
    connection->addOperator(std::make_shared<InverseConnection>());
    connection->addOperator(offset);
    connection->getInertiaType()->setValue(0.3f);
    std::stringstream stream;
    {
        // The block closes the output archive before the stream is read.
        boost::archive::text_oarchive out(stream);
        registerTypes(out);
        out << connection;
    }
    std::shared_ptr<ParameterConnection> back;
    {
        boost::archive::text_iarchive in(stream);
        registerTypes(in);
        in >> back;
    }
    ASSERT_EQ(back->getOperators().size(), 2u);
    EXPECT_EQ(back->getInertiaType()->getDisplay(), "quad");
    EXPECT_EQ(back->getAnimation()->getTweenKind(), 1);
    // The loaded connection has its own source and target, apart from the fixture's. The inverse
    // turns 0.25 into 0.75, and the offset, still neutral, leaves it there.
    back->getSource()->setValue(0.25f);
    EXPECT_FLOAT_EQ(back->getTarget()->getValue(), 0.75f);
    auto* offsetBack = dynamic_cast<OffsetConnection*>(back->getOperators()[1].get());
    ASSERT_NE(offsetBack, nullptr);
    // The offset now adds 0.1 and the target moves from 0.75 to 0.85 without a write to the
    // source, so the connection listens to its loaded operators again.
    offsetBack->getParameter(0)->setValue(0.6f);
    EXPECT_FLOAT_EQ(back->getTarget()->getValue(), 0.85f);
    // Back to front: 0.5 - 0.1 = 0.4, and the inverse gives 0.6.
    back->getTarget()->setValue(0.5f);
    EXPECT_FLOAT_EQ(back->getSource()->getValue(), 0.6f);
}

// A connection written by class version 0: source, target, one inverse operator and the self
// reference, no inertia parameters.
TEST(ParameterConnectionArchive, Version0GetsDefaultInertia)
{
    std::stringstream stream(
        "22 serialization::archive 18 0 1 2 1 0\n0 0 1 0 1 1\n1 1 0\n2 1 S 0 0 0 1 0 1 0 0  0  0  "
        "0.000000000e+00 1.000000000e+00 0.000000000e+00 0 0 0 0\n3\n4 1 T 0 3 0 0  0  0  0.000000000e+00 "
        "1.000000000e+00 0.000000000e+00 1 0 0 0 0 1 1 0 1 1 1 0\n5 0 0 0 0 2 0 ");
    boost::archive::text_iarchive in(stream);
    // The class numbers in the stored text depend on this order. The longer list of registerTypes
    // does not fit here: its OffsetConnection would take the place of ParameterConnection.
    in.register_type<Parameter>();
    in.register_type<InverseConnection>();
    in.register_type<ParameterConnection>();
    std::shared_ptr<ParameterConnection> back;
    in >> back;
    EXPECT_EQ(back->getSource()->getName(), "S");
    EXPECT_EQ(back->getTarget()->getName(), "T");
    ASSERT_EQ(back->getOperators().size(), 1u);
    // The archive holds no inertia settings, so the defaults must stand and changes pass without a
    // glide. That is why the target can be checked right after the source is set.
    EXPECT_EQ(back->getInertiaDuration()->getDisplay(), "0 ms");
    EXPECT_EQ(back->getInertiaType()->getDisplay(), "lin");
    back->getSource()->setValue(0.25f);
    EXPECT_FLOAT_EQ(back->getTarget()->getValue(), 0.75f);
}

}  // namespace
