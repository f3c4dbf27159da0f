/*
 * Checks a receiver that plays what a sender in the same process writes to a shared stream. A
 * LocalSender publishes the stream under a channel name unique to the test, and the receiver, made
 * from that name, finds it through the RemoteChannelManager. Every sample encodes its block number
 * and position, so comparing one output block shows which block was played and from where.
 * Connecting, dropping and parameter copying go on outside process, so the tests poll for these
 * with a deadline. The last test repeats the exchange inside a plug-in instance and its saved
 * state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "interprocess/InterprocessSupport.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/interprocess/RemoteChReceiver.h"
#include "processing/interprocess/RemoteChannelManager.h"
#include "processing/interprocess/Stream.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/parameter/Parameter.h"
#include "support/FakeHostInfo.h"
#include "support/WorkerPace.h"
#include "vardun/com/events/PropertyChanged.h"

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::eventually;
using corvane::test::FakeHostInfo;
using corvane::test::RegionNames;
using ip::RemoteChReceiver;
using namespace std::chrono_literals;

/// A sender inside the test: block k holds 1000 k + i on the left and its negative on the right.
class LocalSender {
public:
    // The stream name is made once and used again by each start, so a restarted sender offers a
    // new stream under the old name, possibly with another block size.
    LocalSender(RegionNames& names, const std::string& channel, int block, std::vector<float> parameters = {})
        : m_channel(channel), m_streamName(names.make("corvane-stream-"))
    {
        start(block, parameters);
    }
    ~LocalSender() { stop(); }

    void start(int block, const std::vector<float>& parameters = {})
    {
        // The parameter count is fixed here by the vector's size; an empty vector makes a stream
        // without parameters.
        m_stream = ip::Stream::create(m_streamName, block, 2, static_cast<std::int32_t>(parameters.size()));
        for (std::size_t i = 0; i < parameters.size(); ++i)
            m_stream->setParameter(static_cast<std::int32_t>(i), parameters[i]);
        m_stream->setTimeStamp(ip::currentStamp());
        // Publishing comes last: whoever finds the channel then meets a stream that already has
        // its parameters and a fresh time stamp.
        ip::RemoteChannelManager::instance().publish(m_channel, m_streamName, "label of " + m_channel);
    }
    void stop()
    {
        // The channel goes first, so that it no longer leads to a stream that is about to be
        // released.
        ip::RemoteChannelManager::instance().unpublish(m_channel);
        m_stream.reset();
    }
    /// Writes the next block and stamps the stream; returns its number.
    int write()
    {
        const int n = m_stream->getBlockSize();
        // Read before writeBlock, which moves the counter on. The first block of a new stream is
        // therefore number 0, also after a restart.
        const int k = m_stream->getCounter();
        std::vector<float> left(static_cast<std::size_t>(n)), right(left.size());
        for (int i = 0; i < n; ++i) {
            // For k = 2 and i = 5 this is 2005 on the left and -2005 on the right; such small
            // whole numbers are exact as floats, so the tests can compare with ==.
            left[static_cast<std::size_t>(i)] = static_cast<float>(1000 * k + i);
            right[static_cast<std::size_t>(i)] = -left[static_cast<std::size_t>(i)];
        }
        m_stream->writeBlock(left.data(), right.data(), 1000);
        m_stream->setTimeStamp(ip::currentStamp());
        return k;
    }
    // Valid only between start and stop, since stop releases the stream and leaves the pointer
    // null.
    ip::Stream& stream() { return *m_stream; }
    /// What a running sender does at least once a second.
    void stamp() { m_stream->setTimeStamp(ip::currentStamp()); }

private:
    std::string m_channel;
    std::string m_streamName;
    std::shared_ptr<ip::Stream> m_stream;
};

class RemoteChReceiverTest : public ::testing::Test {
protected:
    /// One call of process; the left and right output.
    std::pair<std::vector<float>, std::vector<float>> run(RemoteChReceiver& receiver, int n)
    {
        // The test acts as the node's single consumer: it sets the count before process and pops
        // the frames once afterwards.
        receiver.getOutputNode(0)->setConsumerCount(1);
        receiver.process(n);
        auto& block = receiver.getOutputNode(0)->popFrames();
        // Copied out, because the block belongs to the node. n must not exceed the block's length.
        return {std::vector<float>(block.channel(0), block.channel(0) + n),
                std::vector<float>(block.channel(1), block.channel(1) + n)};
    }
    // The left channel's samples from position `from` of block k: blockValues(1, 16, 48) is 1016
    // to 1063.
    static std::vector<float> blockValues(int k, int from, int n)
    {
        std::vector<float> values;
        for (int i = from; i < from + n; ++i)
            values.push_back(static_cast<float>(1000 * k + i));
        return values;
    }

    RegionNames names;
    std::string channel = "test-ch-" + ip::createUniqueName();
    std::shared_ptr<FakeHostInfo> host = std::make_shared<FakeHostInfo>(44100.0f, 64);
};

TEST_F(RemoteChReceiverTest, aChannelNobodyPublishedGivesNoReceiver)
{
    EXPECT_EQ(RemoteChReceiver::create(host, channel), nullptr);
    // The factory takes the class name with the channel in quotes as its argument and reports the
    // missing channel the same way, with null instead of an exception.
    EXPECT_EQ(kel::processing::ModelFactory::instance().create(
                  "kel.processing.interprocess.RemoteChReceiver('" + channel + "')", host),
              nullptr);
}

TEST_F(RemoteChReceiverTest, aConnectedReceiverPlaysTheSendersBlocksAndRepeatsTheNewest)
{
    LocalSender sender(names, channel, 64);
    // Written before the receiver exists, so that its first call already has a block to play.
    sender.write();  // block 0
    auto receiver = RemoteChReceiver::create(host, channel);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->getName(), "RemoteChannel.Receiver");
    EXPECT_EQ(receiver->getText(), "[connected]");
    EXPECT_EQ(receiver->processDelay(), 64);
    EXPECT_EQ(receiver->getNumInputNodes(), 0);
    EXPECT_EQ(receiver->getNumOutputNodes(), 1);
    EXPECT_EQ(ip::RemoteChannelManager::instance().getChannelLabel(channel), "label of " + channel);

    auto [left, right] = run(*receiver, 64);
    EXPECT_EQ(left, blockValues(0, 0, 64));
    EXPECT_EQ(right[5], -5.0f);
    sender.write();
    sender.write();  // blocks 1 and 2: the receiver goes on with 1
    EXPECT_EQ(run(*receiver, 64).first, blockValues(1, 0, 64));
    EXPECT_EQ(run(*receiver, 64).first, blockValues(2, 0, 64));
    EXPECT_EQ(run(*receiver, 64).first, blockValues(2, 0, 64));  // faster than the sender
    for (int i = 0; i < 4; ++i)
        sender.write();  // 3..6: block 3 is gone, the oldest held is 5
    // Due for block 3, the receiver jumps over 3 and 4 to the oldest block it can still read,
    // instead of playing silence or going straight to the newest.
    EXPECT_EQ(run(*receiver, 64).first, blockValues(5, 0, 64));
}

TEST_F(RemoteChReceiverTest, shorterHostCallsAreServedFromTheRing)
{
    LocalSender sender(names, channel, 64);
    sender.write();
    auto receiver = RemoteChReceiver::create(host, channel);
    ASSERT_NE(receiver, nullptr);
    // The receiver keeps its place inside a block between calls: two calls of 32 use up block 0,
    // and 16 + 48 use up block 1.
    EXPECT_EQ(run(*receiver, 32).first, blockValues(0, 0, 32));
    EXPECT_EQ(run(*receiver, 32).first, blockValues(0, 32, 32));
    sender.write();
    EXPECT_EQ(run(*receiver, 16).first, blockValues(1, 0, 16));
    EXPECT_EQ(run(*receiver, 48).first, blockValues(1, 16, 48));
}

TEST_F(RemoteChReceiverTest, anotherBlockSizeIsRefusedWithSilenceAndRetried)
{
    LocalSender sender(names, channel, 32);
    sender.write();
    auto receiver = RemoteChReceiver::create(host, channel);
    // Unlike an unknown channel, a sender with the wrong block size still gives a receiver, which
    // stays unconnected and says why in its text.
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->getText(), "Different Blocksizes: sender(32), receiver(64)");
    EXPECT_FALSE(receiver->isConnected());
    EXPECT_EQ(run(*receiver, 64).first, std::vector<float>(64, 0.0f));
    // The sender comes back with the host's block size: the next retry connects.
    sender.stop();
    // A new stream under the same channel and name, with its counter at 0 again; hence block 0 is
    // expected below.
    sender.start(64);
    sender.write();
    // The comma expression stamps the stream at each look and yields isConnected. LocalSender has
    // no thread of its own, so without this the stamp would grow old during the wait and the
    // sender would count as silent.
    ASSERT_TRUE(eventually([&] { return sender.stamp(), receiver->isConnected(); }, 5s)) << receiver->getText();
    EXPECT_EQ(receiver->getText(), "[connected]");
    EXPECT_EQ(run(*receiver, 64).first, blockValues(0, 0, 64));
}

TEST_F(RemoteChReceiverTest, aNewHostBlockSizeResizesTheBlockAndRefusesTheOldSender)
{
    LocalSender sender(names, channel, 64);
    sender.write();
    auto receiver = RemoteChReceiver::create(host, channel);
    ASSERT_NE(receiver, nullptr);
    run(*receiver, 64);
    host->setBlockSize(128);
    // Changing the host's value does not by itself reach the receiver here; the test passes the
    // news on by hand.
    receiver->hostSettingsChanged();  // as the graph's change transaction does
    sender.write();
    // The output block must have grown to 128 by now, as run copies that many samples. The
    // sender's blocks of 64 no longer fit, so silence is played even though a new one was just
    // written.
    EXPECT_EQ(run(*receiver, 128).first, std::vector<float>(128, 0.0f));
    EXPECT_TRUE(eventually([&] { return receiver->getText() == "Different Blocksizes: sender(64), receiver(128)"; }, 2s))
        << receiver->getText();
    EXPECT_FALSE(receiver->isConnected());
}

TEST_F(RemoteChReceiverTest, aSilentSenderIsDroppedAndAReturningOneReconnected)
{
    LocalSender sender(names, channel, 64);
    sender.write();
    auto receiver = RemoteChReceiver::create(host, channel);
    ASSERT_NE(receiver, nullptr);
    std::vector<std::string> statuses;
    std::mutex statusMutex;
    // Called on the timer's thread as well, while the test reads the list, hence the mutex. The
    // second value of the pair is the status after the change.
    receiver->addPropertyListener([&](void*, const vardun::com::events::PropertyChanged& change) {
        std::lock_guard<std::mutex> lock(statusMutex);
        std::pair<std::string, std::string> values;
        if (change.getName() == "status message" && change.getValues(values))
            statuses.push_back(values.second);
    });
    run(*receiver, 64);
    // No write may follow before the check, because write would stamp the stream afresh.
    sender.stream().setTimeStamp(ip::currentStamp() - 5);  // it stopped a while ago
    // With a fresh stamp the newest block would be repeated here. The old stamp brings silence at
    // once, before the receiver reports itself as disconnected.
    EXPECT_EQ(run(*receiver, 64).first, std::vector<float>(64, 0.0f));
    ASSERT_TRUE(eventually([&] { return !receiver->isConnected(); }, 5s));
    EXPECT_EQ(receiver->getText(), "[sender not available]");
    EXPECT_EQ(run(*receiver, 64).first, std::vector<float>(64, 0.0f));

    sender.stop();
    sender.start(64);
    const int first = sender.write();
    ASSERT_TRUE(eventually([&] { return sender.stamp(), receiver->isConnected(); }, 5s));
    EXPECT_EQ(run(*receiver, 64).first, blockValues(first, 0, 64));
    // The status event follows the connection on the timer's thread: it may come a moment later.
    const auto lastStatus = [&] {
        std::lock_guard<std::mutex> lock(statusMutex);
        return statuses.empty() ? std::string("(no status event)") : statuses.back();
    };
    EXPECT_TRUE(eventually([&] { return lastStatus() == "[connected]"; }, 5s)) << "last status: " << lastStatus();
}

TEST_F(RemoteChReceiverTest, theSendersParameterValuesAreMirroredWithinTheirRange)
{
    LocalSender sender(names, channel, 64, {0.25f, 2.0f, -1.0f});
    auto receiver = RemoteChReceiver::create(host, channel);
    ASSERT_NE(receiver, nullptr);
    ASSERT_EQ(receiver->getNumParameters(), 3);
    // Names count from 1 while indices count from 0, so index 2 is "receiver.param3" and index 3
    // is already out of range.
    EXPECT_EQ(receiver->getParameter(0)->getName(), "receiver.param1");
    EXPECT_EQ(receiver->getParameter(2)->getName(), "receiver.param3");
    EXPECT_THROW(receiver->getParameter(3), std::out_of_range);
    std::atomic<int> changes{0};
    auto connection = receiver->getParameter(1)->addValueChangedListener([&](void*, float) { ++changes; });
    ASSERT_TRUE(eventually([&] { return receiver->getParameter(0)->getValue() == 0.25f; }, 2s));
    // Values are limited to 0 to 1 on the way in: 2.0 arrives as 1.0 and -1.0 as 0.0.
    EXPECT_EQ(receiver->getParameter(1)->getValue(), 1.0f);
    EXPECT_EQ(receiver->getParameter(2)->getValue(), 0.0f);
    // The first mirror may have come before the listener: count from here on.
    const int mirrored = changes;
    EXPECT_LE(mirrored, 1);
    // A change to another parameter proves that copying goes on while the count for parameter 1 is
    // watched.
    sender.stream().setParameter(0, 0.75f);
    ASSERT_TRUE(eventually([&] { return receiver->getParameter(0)->getValue() == 0.75f; }, 2s));
    // Two more copies of the receiver's 30 ms timer have run on the worker by now.
    ASSERT_EQ(corvane::test::workerPassed(std::chrono::milliseconds(RemoteChReceiver::kParameterCopyMs)), "");
    // Comparing the sender's raw 2.0 with the held 1.0 would find a difference at every copy and
    // raise the event each time.
    EXPECT_EQ(changes, mirrored);  // a value beyond the range is set once, not every 30 ms
    // The listener refers to the local counter, so it is removed before that counter goes out of
    // scope.
    connection.disconnect();
}

// --- Through a plug-in instance ---------------------------------------------------------------------

namespace vst2 = platform::vst2;
using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

// The least a host can be: it answers the version request and returns 0 to every other opcode.
std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

std::unique_ptr<Instance> makeInstance()
{
    auto instance = std::make_unique<Instance>(&hostCallback);
    instance->open();
    instance->setSampleRate(44100.0f);
    instance->setBlockSize(64);
    return instance;
}

// Renders one block of 64 from silent input and returns the left output only, so whatever is heard
// comes from the receiver. Both inputs share one buffer of zeros.
std::vector<float> render(Instance& instance)
{
    std::vector<float> in(64, 0.0f), left(64), right(64);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    // The qualified name calls CorvanePlug's own function, whatever the wrapper declares under the
    // same name.
    instance.kel::processing::CorvanePlug::processReplacing(inputs, outputs, 64);
    return left;
}

std::string chunkOf(Instance& instance)
{
    void* data = nullptr;
    const auto size = instance.kel::processing::CorvanePlug::getChunk(&data);
    // A negative size becomes an empty string instead of a huge unsigned length. The bytes are
    // copied, so the result outlives the instance.
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(std::max(size, 0)));
}

TEST_F(RemoteChReceiverTest, aStateWithAReceiverLoadsWithoutItsSenderAndConnectsWhenItAppears)
{
    std::string chunk;
    {
        // Sender and first instance live only in this scope; the chunk outside it is all that
        // remains of them.
        LocalSender sender(names, channel, 64, {0.5f, 0.125f});
        sender.write();
        auto instance = makeInstance();
        auto receiver = instance->getModelController()->createProcessor(
            "kel.processing.interprocess.RemoteChReceiver('" + channel + "')", true);
        ASSERT_NE(receiver, nullptr);
        kel::processing::ModelObject::ParameterList parameters;
        receiver->getParameters("*", parameters);
        ASSERT_EQ(parameters.size(), 2u);
        // The sender's values must have arrived before the state is saved, so that the chunk holds
        // them.
        ASSERT_TRUE(eventually([&] { return parameters[1]->getValue() == 0.125f; }, 2s));
        render(*instance);
        sender.write();
        // The render above used up block 0, so this one gets block 1.
        EXPECT_EQ(render(*instance), blockValues(1, 0, 64));
        chunk = chunkOf(*instance);
        ASSERT_FALSE(chunk.empty());
        EXPECT_NE(chunk.find(channel), std::string::npos);
    }
    // No sender now: the state still loads, with the receiver's parameters, and plays silence.
    auto instance = makeInstance();
    // setChunk answers with the number of bytes it was given when the state was loaded.
    ASSERT_EQ(instance->kel::processing::CorvanePlug::setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 0),
              static_cast<std::int32_t>(chunk.size()));
    EXPECT_EQ(render(*instance), std::vector<float>(64, 0.0f));
    // Saving again gives the same bytes: neither the channel nor the parameters are lost while the
    // sender is away.
    EXPECT_EQ(chunkOf(*instance), chunk);

    LocalSender sender(names, channel, 64);
    const int first = sender.write();
    // Rendering is itself the probe. Once connected, the receiver repeats the newest block, so
    // block `first` is still found if an earlier look came too soon.
    ASSERT_TRUE(eventually([&] { return sender.stamp(), render(*instance) == blockValues(first, 0, 64); }, 5s));
}

}  // namespace
