#include "processing/node/ProcessAdapterNode.h"

#include <algorithm>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "processing/node/ProcessAdapter.h"

namespace processing {

namespace {

void passThrough(ProcessorNode& node, int n)
{
    node.pushAndCopy(node.gatherInputFrames(n), n);
}

}  // namespace

void ProcessAdapterNode::setDelay(int delay)
{
    // The graph gives the adapter node its inputs' largest delay plus the processor's own latency;
    // the inputs are aligned to the former, the processor then adds the latter.
    m_alignTo = std::clamp(delay - processDelay(), 0, std::max(delay, 0));
    if (m_adapter && m_adapter->getNumInputNodes() >= 2) {
        for (const auto& input : m_adapter->getInputNodes())
            input->getDCStream().setDelay(m_alignTo);
    }
    ProcessorNode::setDelay(delay);
}

void ProcessAdapterNode::processNext(int n)
{
    if (!m_adapter)
        return;
    const auto& inputs = m_adapter->getInputNodes();
    const int d = m_alignTo;
    if (inputs.size() == 1) {
        passThrough(*inputs.front(), n);
    } else {
        for (const auto& input : inputs) {
            if (d == 0) {
                passThrough(*input, n);
                continue;
            }
            // The input node's predecessors are shifted to the adapter's input alignment, not to
            // the input node's own delay, so that every input reaches the processor sample-aligned.
            input->addActiveInputsToStream(n, d);
            Frames& own = input->readStreamIntoOwnFrames(n);
            input->pushAndCopy(own, n);
        }
    }
    m_adapter->process(n);
}

int ProcessAdapterNode::processDelay() const
{
    return m_adapter ? m_adapter->processDelay() : 0;
}

template <class Archive>
void ProcessAdapterNode::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessorNode>(*this);
    ar & m_adapter;
}

template void ProcessAdapterNode::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ProcessAdapterNode::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
