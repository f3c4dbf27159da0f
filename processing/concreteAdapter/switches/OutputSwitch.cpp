/*
 * Routes one stereo input to a selected output, with crossfades kept by the switch base class. A
 * selection is only requested by setState or the selector; process and processLive take it up at
 * their start and then apply each channel's gain. Unlike the output step, the audio is spread even
 * while an edit holds the lock, so addOutput must complete a channel before it publishes the node.
 * Announced selections end in sendSwitchState.
 */
#include "processing/concreteAdapter/switches/OutputSwitch.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "com/qebError/QEBError.h"
#include "com/qebError/QebTimedLock.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/concreteAdapter/switches/ChannelCount.h"
#include "processing/concreteAdapter/switches/OutputBlocks.h"
#include "processing/node/IHostInfo.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"

namespace processing {

namespace {

constexpr std::int64_t kLockWait = 1'000'000;  // microseconds

int checkedCount(int n)
{
    checkChannelCount(n, "output switch");
    return n;
}

// Without a host the rate is 0, so construction succeeds and the real rate arrives with
// hostSettingsChanged. Loading is stricter and throws.
float sampleRateOf(const std::shared_ptr<kel::processing::IHostInfo>& host)
{
    return host ? host->getSampleRate() : 0.f;
}

}  // namespace

OutputSwitch::OutputSwitch() = default;

// ProcessAdapter is the first base, so checkedCount has rejected a bad n before SelectorSwitch
// builds its channels and parameters.
OutputSwitch::OutputSwitch(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n)
    : ProcessAdapter(hostInfo, 1, checkedCount(n)), SelectorSwitch(n, sampleRateOf(hostInfo))
{
    m_outputs.assign(getOutputNodes());
    m_input = getInputNode(0).get();
    setName("OutputSwitch");
    getInputNode(0)->setName(getName() + " InputNode");
    for (int k = 0; k < n; ++k)
        getOutputNode(k)->setName(getName() + " OutputNode");
    getSelector()->setValue(0.f);
    // The selection is applied here and not in the base constructor, where a virtual call would
    // not yet reach this class's onSelectionChanged.
    applyPendingSelection();  // no audio thread yet: output 1 starts fading in now
}

OutputSwitch::~OutputSwitch() = default;

void OutputSwitch::onSelectionChanged(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    m_stateEvents.announce(oldIndex, newIndex);
}

// A change from output 0 to output 2 fires (false, 0) as the old value and (false, 2) as the new
// one.
void OutputSwitch::sendSwitchState(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    firePropertyChanged("switch state", StateValue(false, static_cast<std::int32_t>(oldIndex)),
                        StateValue(false, static_cast<std::int32_t>(newIndex)));
}

void OutputSwitch::hostSettingsChanged()
{
    const auto host = getHostInfo();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    setSampleRate(host->getSampleRate());
}

void OutputSwitch::process(int n)
{
    // Runs before the gains are applied, so a selection taken now starts its fades in this very
    // block.
    takePendingSelection(m_lock, m_stateEvents);
    // Without the lock only what addOutput published is touched.
    const int outputs = m_outputs.count();
    Frames& input = m_input->popFrames();
    // The blocks taken lie on the stack: its lines are the same for every processor of a block,
    // so they stay at hand where a member array would be one more line of each switch.
    Frames* blocks[kMaxChannels];
    // One of the blocks may be the input itself, in which case the spread below scales it in
    // place.
    takeOutputBlocks(*this, input, n, m_outputs.data(), outputs, blocks);
    // Never more samples than the input holds, and none for a negative n.
    const int count = std::clamp(n, 0, input.getLength());
    spreadToOutputs(input.channel(0), input.channel(1), blocks, 0, count, outputs);
    pushOutputBlocks(m_outputs.data(), outputs, blocks, n);
}

int OutputSwitch::blockLines(const void* (&lines)[kBlockLines]) const
{
    // The address of m_input stands for the members kept beside it, which are read in every block.
    return switchLines(&m_input, lines, kBlockLines);
}

Frames& OutputSwitch::processLive(Frames& input, int channel, int n)
{
    takePendingSelection(m_lock, m_stateEvents);
    // The input block is the live output's, as the push onto the adapter node would leave it with
    // one active output; every other channel's fade runs all the same.
    const int outputs = m_outputs.count();
    Frames* blocks[kMaxChannels];
    // The remaining channels get no block, yet the full count goes to the spread so that their
    // fades keep time with the live one.
    onlyChannelBlock(blocks, outputs, channel, input);
    const int count = std::clamp(n, 0, input.getLength());
    spreadToOutputs(input.channel(0), input.channel(1), blocks, 0, count, outputs);
    return input;
}

std::shared_ptr<ProcessAdapter::OutputNode> OutputSwitch::addOutput()
{
    if (getNumOutputNodes() >= kMaxChannels)
        return nullptr;  // as many outputs as a creator allows: a stored circuit holds no more
    auto guard = QEB_TIMED_LOCK(m_lock, kLockWait);
    auto node = addOutputNode("outputswitch outputNode(" + std::to_string(getNumOutputNodes() + 2) + ")");
    // channelAdded takes the last channel as the new one, so addChannel has to come first.
    addChannel();
    channelAdded();
    // Published last: process reads the count without holding the lock, and once it sees the
    // larger one it uses the new channel's fade.
    m_outputs.append(node.get());
    return node;
}

void OutputSwitch::setState(int index)
{
    // With four outputs, index 5 asks for output 1. A negative index wraps to a large unsigned
    // number before the modulo is taken.
    requestSelect(static_cast<std::uint32_t>(index));
}

int OutputSwitch::getState()
{
    const auto& node = getAdapterNode();
    return node && node->isActive() ? static_cast<int>(getCurrent()) : -1;
}

template <class Archive>
void OutputSwitch::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & boost::serialization::base_object<Switch>(*this);
    // The selector is stored in the list and again by itself; Boost tracks shared pointers, so
    // both refer to one object after reading.
    serializeParameters(ar);
    if constexpr (Archive::is_loading::value) {
        const int count = getCount();
        // Three channels, for example, need three output nodes, one input node and 13 parameters.
        const bool fits = count >= kMinChannels && count <= kMaxChannels && parametersFit() && getNumInputNodes() == 1 &&
                          getNumOutputNodes() == count;
        if (!fits)
            QEB_THROW(com::qebError::SerializationError, "output switch does not match its outputs");
        const auto host = getHostInfo();
        if (!host)
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
        setSampleRate(host->getSampleRate());
        m_outputs.assign(getOutputNodes());
        m_input = getInputNode(0).get();
        // Comes last, so the selector is connected only after the checks have passed and the nodes
        // are in place.
        parametersRestored();
    }
}

// Only these two archive types can be linked, as the template's body is not in the header.
template void OutputSwitch::serialize(boost::archive::text_oarchive&, const unsigned int);
template void OutputSwitch::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
