/*
 * Passes sample blocks from node to node and prepares what that passing needs. In a cycle
 * processNext obtains one input block, popped from a single source or mixed from several through
 * the delay stream, and gives it to the node's process; pushAndCopySpread serves the consumers
 * that need blocks of their own. Between cycles resetForOrder wipes the previous order first,
 * since the consumer count, inputs and delay set afterwards decide the sizes of stack, spares and
 * stream.
 */
#include "processing/node/ProcessorNode.h"

#include <algorithm>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "com/qebError/QEBError.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

namespace {

// A stored spare-block count above this is a damaged state, not a circuit: one spare exists per
// outgoing edge of a node.
constexpr int kMaxFrameCopies = 4096;

}  // namespace

ProcessorNode::ProcessorNode(std::string name) : PObject(std::move(name))
{
    reserveStack();
}

ProcessorNode::~ProcessorNode() = default;

void ProcessorNode::reserveStack()
{
    // Room for one block per consumer plus the end node's extra pushes, so a cycle never grows it.
    m_stack.reserve(std::max<std::size_t>(8, m_spares.size() + 2));
}

void ProcessorNode::processNext(int n)
{
    process(gatherInputFrames(n), n);
}

void ProcessorNode::pushAndCopySpread(Frames& block, int n)
{
    const int k = m_consumers;
    if (k <= 0)
        return;
    // k consumers need k − 1 spares: three take the block plus spares 0 and 1. Checking before the
    // first push leaves the stack unchanged on a throw.
    if (static_cast<int>(m_spares.size()) < k - 1)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "ProcessorNode::PushAndCopy out of bounds.");
    if (m_sharesBlock) {
        *m_handOut = &block;
        return;
    }
    // Lies below the copies and so is popped last: with three consumers the order is spare 1,
    // spare 0, block.
    m_stack.push_back(&block);
    for (int i = 0; i < k - 1; ++i) {
        Frames& spare = *m_spares[static_cast<std::size_t>(i)];
        spare.copyFrom(block, n);
        m_stack.push_back(&spare);
    }
}

void ProcessorNode::throwStackUnderflow()
{
    QEB_THROW(com::qebError::StackUnderflow, "StackUnderflow");
}

void ProcessorNode::addActiveInputsToStream(int n, int alignTo)
{
    for (ProcessorNode* input : m_activeInputs) {
        // Skipped without a pop, because popFrames throws for a node that has handed nothing out.
        if (!input->isActive())
            continue;
        Frames& block = input->popFrames();
        const int count = std::min(n, block.getLength());
        // With alignTo 100, an input delayed by 30 is shifted by 70 and one delayed by 100 by 0,
        // so both line up.
        m_stream.add(block.channel(0), block.channel(1), count, alignTo - input->getDelay());
    }
}

Frames& ProcessorNode::gatherInputFrames(int n)
{
    if (m_activeInputs.empty()) {
        m_ownFrames.clear(n);
        return m_ownFrames;
    }
    // No copy and no shift: whoever writes to the result writes to the source's block.
    if (m_activeInputs.size() == 1)
        return m_activeInputs.front()->popFrames();
    addActiveInputsToStream(n, m_delay);
    return readStreamIntoOwnFrames(n);
}

Frames& ProcessorNode::readStreamIntoOwnFrames(int n)
{
    m_stream.read(std::min(n, m_ownFrames.getLength()), m_ownFrames.channel(0), m_ownFrames.channel(1));
    return m_ownFrames;
}

void ProcessorNode::setNumFrameCopies(int n)
{
    n = std::max(n, 0);
    while (static_cast<int>(m_spares.size()) > n)
        m_spares.pop_back();
    while (static_cast<int>(m_spares.size()) < n)
        m_spares.push_back(std::make_shared<Frames>());
    // The reserve depends on the spare count, so it follows the resizing.
    reserveStack();
}

void ProcessorNode::setConsumerCount(int consumers)
{
    m_consumers = consumers;
    if (m_stack.capacity() < static_cast<std::size_t>(consumers) + 1)
        m_stack.reserve(static_cast<std::size_t>(consumers) + 1);
}

// Leaves the stack, the stream and the number of spares as they are.
void ProcessorNode::resetForOrder(int blockSize)
{
    m_active = false;
    m_activeInputs.clear();
    m_consumers = 0;
    m_delay = 0;
    clearPlanMarks();
    m_ownFrames.resizeIfDifferent(gathersInput() ? blockSize : 0);
}

void ProcessorNode::sizeSpares(int blockSize)
{
    // Sized here, the spares never make pushAndCopy allocate on the audio thread; the ones it does
    // not fill keep whatever they had.
    const auto used = static_cast<std::size_t>(std::max(m_consumers - 1, 0));
    for (std::size_t i = 0; i < used && i < m_spares.size(); ++i)
        m_spares[i]->resizeIfDifferent(blockSize);
}

template <class Archive>
void ProcessorNode::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<PObject>(*this);
    int copies = getNumFrameCopies();
    ar & copies;
    if constexpr (Archive::is_loading::value) {
        // Checked before setNumFrameCopies, which would allocate a block for each one counted.
        if (copies < 0 || copies > kMaxFrameCopies)
            QEB_THROW(com::qebError::SerializationError,
                      "invalid number of frame copies: " + std::to_string(copies));
        setNumFrameCopies(copies);
    }
}

template void ProcessorNode::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ProcessorNode::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
