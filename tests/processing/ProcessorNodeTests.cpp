/*
 * Checks how a node passes sample blocks to its consumers and how it gathers them from its inputs.
 * pushAndCopy places one stack entry per consumer, filling spare copies for all but the last, and
 * popFrames hands the entries out by reference, which is why many checks compare addresses. A node
 * marked as forwarding or sharing leaves its stack empty and lets its readers take the block
 * directly. Further tests cover silence without inputs, delay alignment across blocks, and the
 * names, self reference and destroy event of the underlying object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "com/qebError/QEBError.h"
#include "processing/graph/EndNode.h"
#include "processing/graph/StartNode.h"
#include "processing/node/NOPNode.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace {

using processing::Frames;
using processing::NOPNode;

// Gives each test a fresh node and a 16-sample ramp from 1 to 16, the same in both channels, so a
// copy can be told from an empty block by its content.
struct FrameStack : ::testing::Test {
    std::shared_ptr<NOPNode> node = processing::makeObject<NOPNode>();
    Frames block;
    void SetUp() override
    {
        block.allocate(16);
        for (int i = 0; i < 16; ++i)
            block.channel(0)[i] = block.channel(1)[i] = float(i + 1);
    }
};

TEST_F(FrameStack, NoConsumersPushesNothing)
{
    node->setNumFrameCopies(2);
    node->pushAndCopy(block, 16);
    EXPECT_EQ(node->getStackSize(), 0);
}

TEST_F(FrameStack, ThreeConsumersGetTheSpareCopiesFirstAndTheBlockItselfLast)
{
    // Three consumers need two spares, as the pushed block itself serves the third. The spares
    // must also differ from each other, or one consumer's changes would show up in another's
    // block.
    node->setNumFrameCopies(2);
    node->setConsumerCount(3);
    node->pushAndCopy(block, 16);
    ASSERT_EQ(node->getStackSize(), 3);
    Frames& first = node->popFrames();
    Frames& second = node->popFrames();
    Frames& third = node->popFrames();
    EXPECT_NE(&first, &block);
    EXPECT_NE(&second, &block);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(&third, &block);
    for (Frames* f : {&first, &second})
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(f->channel(1)[i], float(i + 1));
    EXPECT_EQ(node->getStackSize(), 0);
}

TEST_F(FrameStack, TooFewSparesRaiseAndPushNothing)
{
    // One spare and the block serve two consumers, not three. The shortage has to be found before
    // the first entry is pushed, so a caller that catches the exception finds the stack unchanged.
    node->setNumFrameCopies(1);
    node->setConsumerCount(3);
    try {
        node->pushAndCopy(block, 16);
        FAIL();
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "ProcessorNode::PushAndCopy out of bounds.");
    }
    EXPECT_EQ(node->getStackSize(), 0);
}

TEST_F(FrameStack, EndNodePushesOnceWhateverItsConsumers)
{
    auto end = processing::EndNode::create();
    // An ordinary node would need three spares for four consumers; the end node has been given
    // none and must not raise.
    end->setConsumerCount(4);
    end->pushAndCopy(block, 16);
    EXPECT_EQ(end->getStackSize(), 1);
    EXPECT_EQ(&end->popFrames(), &block);
}

TEST_F(FrameStack, PoppingAnEmptyStackUnderflows)
{
    node->setConsumerCount(1);
    node->pushAndCopy(block, 16);
    EXPECT_EQ(&node->popFrames(), &block);
    EXPECT_THROW(node->popFrames(), com::qebError::StackUnderflow);
}

// A forwarding or sharing node pushes nothing: its readers take the block it handed out until the
// cycle is dropped, and then underflow like an empty stack.
TEST_F(FrameStack, HandedOutBlocksAreReadUntilDropped)
{
    struct Case {
        const char* name;
        int consumers;
        bool forwards;
    };
    for (const Case& c : {Case{"forwarding to its one consumer", 1, true}, Case{"sharing with three readers", 3, false}}) {
        SCOPED_TRACE(c.name);
        auto source = processing::makeObject<NOPNode>();
        std::vector<std::shared_ptr<NOPNode>> readers;
        source->setConsumerCount(c.consumers);
        for (int i = 0; i < c.consumers; ++i) {
            readers.push_back(processing::makeObject<NOPNode>());
            // The reader is told its source before the source is marked, and from then on asks the
            // source for its block instead of relying on its own stack.
            readers.back()->readFrom(source.get());
        }
        if (c.forwards)
            source->forwardTo(readers.front().get());
        else
            source->shareBlock(true);
        for (const auto& reader : readers)
            EXPECT_FALSE(reader->hasBlock());
        // No spares were set, yet three readers do not raise as they would with stack entries:
        // they all get the address of the same block, so none of them may change it in place.
        source->pushAndCopy(block, 16);
        EXPECT_EQ(source->getStackSize(), 0);
        for (const auto& reader : readers) {
            EXPECT_EQ(reader->getStackSize(), 0);
            ASSERT_TRUE(reader->hasBlock());
            EXPECT_EQ(&reader->popFrames(), &block);
        }
        source->dropSharedBlock();
        for (const auto& reader : readers) {
            EXPECT_FALSE(reader->hasBlock());
            EXPECT_THROW(reader->popFrames(), com::qebError::StackUnderflow);
        }
        // Without the plan's marks the node pushes again.
        source->clearPlanMarks();
        // Back in pushing mode, three consumers without spares would raise, so the count is
        // lowered to the one that the block itself can serve.
        source->setConsumerCount(1);
        source->pushAndCopy(block, 16);
        EXPECT_EQ(source->getStackSize(), 1);
    }
}

TEST_F(FrameStack, SetNumFrameCopiesShrinksAndGrowsWithEmptyBlocks)
{
    node->setNumFrameCopies(3);
    node->setConsumerCount(4);
    node->pushAndCopy(block, 16);  // gives the spares a length
    // Empties the stack before the spares are taken away, so that no entry still stands for a
    // removed block.
    while (node->getStackSize())
        node->popFrames();
    node->setNumFrameCopies(0);
    EXPECT_EQ(node->getNumFrameCopies(), 0);
    node->setNumFrameCopies(2);
    node->setConsumerCount(3);
    node->pushAndCopy(block, 16);
    // Spares are popped first, so this one is a newly made block. It had no length when created,
    // and pushAndCopy must have given it the 16 samples.
    EXPECT_EQ(node->popFrames().getLength(), 16);
}

TEST(ProcessorNode, NodeWithoutInputsProcessesSilence)
{
    auto node = processing::makeObject<NOPNode>();
    node->resetForOrder(8);
    for (int i = 0; i < 8; ++i)
        node->getOwnFrames().channel(0)[i] = 5.f;
    // With no consumers nothing would be pushed and the pop below would underflow. The 5s written
    // above show that old content is cleared and not sent on as the node's output.
    node->setConsumerCount(1);
    node->processNext(8);
    Frames& out = node->popFrames();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out.channel(0)[i], 0.f);
}

TEST(ProcessorNode, SingleInputIsHandedOnWithoutCopy)
{
    auto a = processing::makeObject<NOPNode>("a");
    auto b = processing::makeObject<NOPNode>("b");
    Frames block;
    block.allocate(4);
    a->setActive(true);
    a->setConsumerCount(1);
    b->addActiveInput(a.get());
    a->pushAndCopy(block, 4);
    EXPECT_EQ(&b->gatherInputFrames(4), &block);
}

// Inputs A (delay 0) and B (delay 64) into a node of delay 64: A arrives 64 samples late, B unshifted.
TEST(ProcessorNode, SeveralInputsAreAlignedToTheSlowestOne)
{
    // A block longer than the delay puts the end of the silence inside the first block, and the
    // later cycles check that delayed samples carry over from one block to the next.
    constexpr int kBlock = 128;
    auto a = processing::makeObject<NOPNode>("a");
    auto b = processing::makeObject<NOPNode>("b");
    auto mix = processing::makeObject<NOPNode>("mix");
    for (auto& n : {a, b, mix})
        n->resetForOrder(kBlock);
    a->setActive(true);
    b->setActive(true);
    a->setConsumerCount(1);
    b->setConsumerCount(1);
    b->setDelay(64);
    mix->setActive(true);
    mix->addActiveInput(a.get());
    mix->addActiveInput(b.get());
    // The slowest input sets this delay: a is held back by 64 - 0 samples and b by 64 - 64 = 0.
    // prepareStream follows once inputs and delay are known.
    mix->setDelay(64);
    mix->prepareStream(kBlock);
    mix->setConsumerCount(1);

    Frames inA, inB;
    inA.allocate(kBlock);
    inB.allocate(kBlock);
    std::vector<float> seen;
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (int i = 0; i < kBlock; ++i) {
            const int t = cycle * kBlock + i;
            inA.channel(0)[i] = inA.channel(1)[i] = float(t + 1);
            // The factor keeps the two inputs apart in the sum, because a adds at most 320. At t =
            // 64 the output is 1 + 65000 = 65001; the largest sum, 384320, is still exact in a
            // float, so plain equality is enough.
            inB.channel(0)[i] = inB.channel(1)[i] = 1000.f * float(t + 1);
        }
        a->pushAndCopy(inA, kBlock);
        b->pushAndCopy(inB, kBlock);
        mix->processNext(kBlock);
        Frames& out = mix->popFrames();
        seen.insert(seen.end(), out.channel(0), out.channel(0) + kBlock);
    }
    for (int t = 0; t < 3 * kBlock; ++t) {
        const float fromA = t < 64 ? 0.f : float(t - 64 + 1);
        EXPECT_EQ(seen[t], fromA + 1000.f * float(t + 1)) << t;
    }
}

TEST(PObject, NamesAreTrimmedBySetNameOnly)
{
    // The constructor keeps the blanks it is given, so a name that must be trimmed has to go
    // through setName, which also drops the tab.
    NOPNode node("  raw ");
    EXPECT_EQ(node.getName(), "  raw ");
    node.setName("  Volume\t");
    EXPECT_EQ(node.getName(), "Volume");
    EXPECT_EQ(NOPNode().getName(), "unnamed");
    EXPECT_EQ(processing::StartNode::create()->getName(), "startNode");
    EXPECT_EQ(processing::EndNode::create()->getName(), "endNode");
}

TEST(PObject, SelfReferenceAndDestroyEvent)
{
    // An object on the stack has no shared pointer to itself; makeObject supplies one.
    NOPNode loose;
    EXPECT_EQ(loose.getPtr(), nullptr);
    auto node = processing::makeObject<NOPNode>("n");
    EXPECT_EQ(node->getPtr(), node);
    void* destroyed = nullptr;
    node->addEventListener([&](void* sender, const com::events::OnDestroy&) { destroyed = sender; });
    // Kept as an address to compare and not followed after the reset. It is typed as the base
    // class because converting a derived pointer to void* could give a different address from the
    // one the event sends.
    processing::PObject* raw = node.get();
    // Releasing this one pointer must destroy the node, which also shows that its self reference
    // does not keep it alive.
    node.reset();
    EXPECT_EQ(destroyed, static_cast<void*>(raw));
}

}  // namespace
