/*
 * Drives a ProcessAdapter through its input, output and adapter nodes, without a full graph around
 * it. In a cycle, source nodes push blocks, processNext on the adapter node lets the input nodes
 * take them in, and the adapter's process pops one block from each input. When there are several
 * inputs, the adapter node's delay decides how far each one is shifted so that they line up. The
 * later tests write adapters and nodes to a text archive and read them back, which needs the same
 * type registration on both sides.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/graph/EndNode.h"
#include "processing/graph/StartNode.h"
#include "processing/node/NOPNode.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/node/ProcessAdapterNode.h"

namespace {

using processing::Frames;
using processing::NOPNode;
using processing::ProcessAdapter;

// Records what its process sees on each input, then passes input 0 on.
class RecordingAdapter : public ProcessAdapter {
public:
    // The lists in seen are sized once, from nIn, so process must not run after the number of
    // inputs has grown.
    RecordingAdapter(int nIn, int nOut) : ProcessAdapter(nullptr, nIn, nOut), seen(static_cast<size_t>(nIn)) {}
    void process(int n) override
    {
        ++cycles;
        for (int i = 0; i < getNumInputNodes(); ++i) {
            // Popping uses up the block, so each input needs a new one before the next cycle. With
            // no inputs the loop is skipped and the call is merely counted.
            Frames& block = getInputNode(i)->popFrames();
            seen[static_cast<size_t>(i)].insert(seen[static_cast<size_t>(i)].end(), block.channel(0),
                                                 block.channel(0) + n);
        }
    }
    std::vector<std::vector<float>> seen;
    int cycles = 0;
};

TEST(ProcessAdapter, NodesAreNamedAndIndexedFromOne)
{
    // Names count from one while indexes count from zero, so index 0 belongs to the node named
    // with (1).
    auto adapter = std::make_shared<RecordingAdapter>(2, 1);
    ASSERT_EQ(adapter->getNumInputNodes(), 2);
    EXPECT_EQ(adapter->getInputNode(0)->getName(), "ProcessAdapter InputNode(1)");
    EXPECT_EQ(adapter->getInputNode(1)->getName(), "ProcessAdapter InputNode(2)");
    EXPECT_EQ(adapter->getOutputNode(0)->getName(), "ProcessAdapter OutputNode(1)");
    EXPECT_EQ(adapter->getInputNode(0)->getOwner(), adapter.get());
    EXPECT_EQ(adapter->getInputNode(0)->getPtr(), adapter->getInputNode(0));
    EXPECT_EQ(adapter->getAdapterNode()->getAdapter(), adapter.get());
    EXPECT_EQ(adapter->getAdapterNode()->getName(), "unnamed");
    EXPECT_EQ(adapter->getName(), "unnamed");
}

TEST(ProcessAdapter, IndexesOutOfRangeRaise)
{
    RecordingAdapter adapter(2, 1);
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    for (const Case& c : {Case{[&] { adapter.getInputNode(2); }, "OutOfBound-InputNodes"},
                          Case{[&] { adapter.getInputNode(-1); }, "OutOfBound-InputNodes"},
                          Case{[&] { adapter.getOutputNode(1); }, "OutOfBound-OutputNodes"}}) {
        // Returning normally is reported as a failure here, and an exception of another type
        // leaves the catch unmatched and fails the test as well. The first index past the end (2
        // of 2, 1 of 1) and a negative one must both raise.
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const com::qebError::IndexOutOfBoundException& e) {
            EXPECT_EQ(e.getMessage(), c.message);
        }
    }
}

TEST(ProcessAdapter, AddAndRemoveNodes)
{
    RecordingAdapter adapter(1, 1);
    auto added = adapter.addInputNode("Volume Input Node");
    ASSERT_EQ(adapter.getNumInputNodes(), 2);
    EXPECT_EQ(adapter.getInputNode(1), added);
    EXPECT_EQ(added->getName(), "Volume Input Node");
    // Removal closes the gap: the added node moves from index 1 to index 0, so an index kept from
    // before a removal may name another node.
    adapter.removeInputNode(adapter.getInputNode(0));
    EXPECT_EQ(adapter.getInputNode(0), added);
    adapter.removeInputNode(std::make_shared<ProcessAdapter::InputNode>());  // not there: nothing
    EXPECT_EQ(adapter.getNumInputNodes(), 1);
    adapter.removeOutputNode(adapter.getOutputNode(0));
    EXPECT_EQ(adapter.getNumOutputNodes(), 0);
}

TEST(ProcessAdapter, AdapterWithoutInputsOnlyProcesses)
{
    RecordingAdapter adapter(0, 1);
    // Without inputs there is no block to wait for, yet process must run once per call.
    adapter.getAdapterNode()->processNext(16);
    adapter.getAdapterNode()->processNext(16);
    EXPECT_EQ(adapter.cycles, 2);
}

// Feeds each input node of `adapter` from its own source node with the given delays and runs one
// cycle of kBlock samples of a ramp 1, 2, 3, ...
struct AlignmentRig {
    static constexpr int kBlock = 64;
    explicit AlignmentRig(const std::vector<int>& delays, int adapterDelay)
        : adapter(std::make_shared<RecordingAdapter>(static_cast<int>(delays.size()), 0))
    {
        for (size_t i = 0; i < delays.size(); ++i) {
            auto source = processing::makeObject<NOPNode>();
            source->resetForOrder(kBlock);
            source->setActive(true);
            source->setConsumerCount(1);
            source->setDelay(delays[i]);
            auto input = adapter->getInputNode(static_cast<int>(i));
            input->resetForOrder(kBlock);
            input->setActive(true);
            input->setConsumerCount(1);
            input->addActiveInput(source.get());
            input->setDelay(delays[i]);
            input->getDCStream().setBlockLength(kBlock);
            // The input node was given a plain pointer to its source, so this list keeps the
            // source alive for as long as the rig runs.
            sources.push_back(source);
        }
        // Comes after the loop, when the input nodes already carry their own delays, because the
        // shift of an input is the adapter's delay less that input's delay.
        adapter->getAdapterNode()->setDelay(adapterDelay);
        ramp.allocate(kBlock);
        // The ramp starts at 1, so a 0 seen by the adapter can only be silence put in by a delay.
        for (int i = 0; i < kBlock; ++i)
            ramp.channel(0)[i] = ramp.channel(1)[i] = float(i + 1);
    }
    void cycle()
    {
        // All sources must have pushed before the adapter node runs, since it takes one block from
        // each of them. With one consumer per source no spare copies are needed.
        for (auto& s : sources)
            s->pushAndCopy(ramp, kBlock);
        adapter->getAdapterNode()->processNext(kBlock);
    }
    std::shared_ptr<RecordingAdapter> adapter;
    std::vector<std::shared_ptr<NOPNode>> sources;
    Frames ramp;
};

TEST(ProcessAdapter, TwoInputsWithDifferentDelaysReachTheProcessorAligned)
{
    // Input 0 is shifted by 32 - 0 = 32 samples and input 1 by 32 - 32 = 0. In the first block
    // input 0 thus shows 0 up to t = 31, 1 at t = 32 and 32 at t = 63, while input 1 shows t + 1
    // throughout.
    AlignmentRig rig({0, 32}, 32);
    rig.cycle();
    const auto& in0 = rig.adapter->seen[0];
    const auto& in1 = rig.adapter->seen[1];
    for (int t = 0; t < AlignmentRig::kBlock; ++t) {
        EXPECT_EQ(in0[t], t < 32 ? 0.f : float(t - 32 + 1)) << t;
        EXPECT_EQ(in1[t], float(t + 1)) << t;
    }
}

TEST(ProcessAdapter, SingleInputIsNotShifted)
{
    AlignmentRig rig({32}, 32);
    rig.cycle();
    for (int t = 0; t < AlignmentRig::kBlock; ++t)
        EXPECT_EQ(rig.adapter->seen[0][t], float(t + 1));
}

TEST(ProcessAdapter, SetDelayOnAOneInputAdapterTouchesNoStream)
{
    RecordingAdapter adapter(1, 1);
    // The input's own delay is 0, so aligning it would mean a shift of 16. A lone input has
    // nothing to line up with, so the delay is kept on the adapter node and the stream gets
    // neither delay nor buffers.
    adapter.getAdapterNode()->setDelay(16);
    EXPECT_EQ(adapter.getAdapterNode()->getDelay(), 16);
    EXPECT_EQ(adapter.getInputNode(0)->getDCStream().getDelay(), 0);
    EXPECT_FALSE(adapter.getInputNode(0)->getDCStream().hasBuffers());
}

}  // namespace

// --- Archive form ----------------------------------------------------------------------------

namespace {

class StoredAdapter : public ProcessAdapter {
public:
    // Reading through a pointer creates the object with this constructor before serialize fills
    // it.
    StoredAdapter() = default;
    StoredAdapter(int nIn, int nOut) : ProcessAdapter(nullptr, nIn, nOut) {}
    void process(int) override {}
    template <class Archive>
    void serialize(Archive& ar, const unsigned int)
    {
        ar & boost::serialization::base_object<ProcessAdapter>(*this);
    }
};

// The archive numbers types in the order they are registered, so writer and reader must register
// the same types in the same order. Sharing this function keeps the two in step; a new type has to
// be added here and not on one side.
template <class Archive>
void registerNodeTypes(Archive& ar)
{
    ar.template register_type<NOPNode>();
    ar.template register_type<ProcessAdapter::OutputNode>();
    ar.template register_type<ProcessAdapter::InputNode>();
    ar.template register_type<processing::StartNode>();
    ar.template register_type<processing::EndNode>();
    ar.template register_type<processing::ProcessAdapterNode>();
    ar.template register_type<StoredAdapter>();
}

template <class T>
std::shared_ptr<T> roundTrip(const std::shared_ptr<T>& object, std::string* text = nullptr)
{
    std::stringstream stream;
    {
        // The inner block ends the output archive before the stream is copied or read, because its
        // destructor completes the text.
        boost::archive::text_oarchive out(stream);
        registerNodeTypes(out);
        out << object;
    }
    if (text)
        *text = stream.str();
    std::shared_ptr<T> back;
    boost::archive::text_iarchive in(stream);
    registerNodeTypes(in);
    in >> back;
    return back;
}

TEST(ProcessAdapterArchive, NodesComeBackWithNamesOwnersAndEmptySpares)
{
    auto adapter = processing::makeObject<StoredAdapter>(2, 1);
    adapter->setName("Volume");
    adapter->setOwned(true);
    adapter->getInputNode(1)->setName("side chain");
    adapter->getOutputNode(0)->setNumFrameCopies(3);
    auto back = roundTrip(adapter);
    EXPECT_EQ(back->getName(), "Volume");
    EXPECT_TRUE(back->isOwned());
    EXPECT_EQ(back->getPtr(), back);
    ASSERT_EQ(back->getNumInputNodes(), 2);
    ASSERT_EQ(back->getNumOutputNodes(), 1);
    EXPECT_EQ(back->getInputNode(0)->getName(), "ProcessAdapter InputNode(1)");
    EXPECT_EQ(back->getInputNode(1)->getName(), "side chain");
    // Owners must point to the adapter that was read, not to the one that was written, which is
    // still alive here and would hide a stale pointer.
    EXPECT_EQ(back->getInputNode(1)->getOwner(), back.get());
    EXPECT_EQ(back->getOutputNode(0)->getOwner(), back.get());
    EXPECT_EQ(back->getOutputNode(0)->getNumFrameCopies(), 3);
    EXPECT_EQ(back->getAdapterNode()->getAdapter(), back.get());
    EXPECT_EQ(back->getInputNode(0)->getPtr(), back->getInputNode(0));
    EXPECT_EQ(back->getHostInfo(), nullptr);
}

TEST(ProcessAdapterArchive, StartAndEndNodesKeepTheirKinds)
{
    // Held as NOPNode on purpose: the archive sees just the base type, and the registered types
    // let it recreate the derived node, whose kind is then asked through the base pointer.
    std::shared_ptr<NOPNode> start = processing::StartNode::create();
    std::shared_ptr<NOPNode> end = processing::EndNode::create();
    EXPECT_TRUE(roundTrip(start)->isStart());
    EXPECT_TRUE(roundTrip(end)->isEnd());
}

TEST(ProcessAdapterArchive, DamagedSpareCountIsRefused)
{
    auto node = processing::makeObject<NOPNode>("n");
    // A one-digit count lets the replacement below swap a single character for the whole number.
    node->setNumFrameCopies(2);
    std::string text;
    // The returned node is dropped; this call serves to obtain the archive text.
    roundTrip(node, &text);
    // The count is the record's last number.
    auto at = text.find_last_of('2');
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 1, "-5");
    std::stringstream stream(text);
    boost::archive::text_iarchive in(stream);
    registerNodeTypes(in);
    std::shared_ptr<NOPNode> back;
    EXPECT_THROW(in >> back, com::qebError::SerializationError);
}

}  // namespace
