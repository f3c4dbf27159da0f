#include "processing/concreteAdapter/switches/InputSwitch.h"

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
    checkChannelCount(n, "input switch");
    return n;
}

float sampleRateOf(const std::shared_ptr<kel::processing::IHostInfo>& host)
{
    return host ? host->getSampleRate() : 0.f;
}

}  // namespace

InputSwitch::InputSwitch() = default;

InputSwitch::InputSwitch(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n)
    : ProcessAdapter(hostInfo, checkedCount(n), 1), SelectorSwitch(n, sampleRateOf(hostInfo))
{
    m_inputs.assign(getInputNodes());
    m_output = getOutputNode(0).get();
    setName("InputSwitch");
    getOutputNode(0)->setName(getName() + " OutputNode");
    for (int k = 0; k < n; ++k)
        getInputNode(k)->setName(getName() + " InputNode");
    getSelector()->setValue(0.f);
    applyPendingSelection();  // no audio thread yet: input 1 starts fading in now
    if (hostInfo)
        m_outputBlock.resizeIfDifferent(hostInfo->getBlockSize());
}

InputSwitch::~InputSwitch() = default;

void InputSwitch::onSelectionChanged(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    m_stateEvents.announce(oldIndex, newIndex);
}

void InputSwitch::sendSwitchState(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    firePropertyChanged("switch state", StateValue(true, static_cast<std::int32_t>(oldIndex)),
                        StateValue(true, static_cast<std::int32_t>(newIndex)));
}

void InputSwitch::hostSettingsChanged()
{
    const auto host = getHostInfo();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    m_outputBlock.resizeIfDifferent(host->getBlockSize());
    setSampleRate(host->getSampleRate());
}

void InputSwitch::process(int n)
{
    takePendingSelection(m_lock, m_stateEvents);
    // Without the lock only what addInput published is touched: its fades, nodes and block slots
    // stay where they are while it appends.
    const int count = m_inputs.count();
    ProcessAdapter::InputNode* const* nodes = m_inputs.data();
    // The blocks taken lie on the stack: its lines are the same for every processor of a block,
    // so they stay at hand where a member array would be one more line of each switch.
    Frames* blocks[kMaxChannels];
    for (int i = 0; i < count; ++i)
        blocks[i] = nodes[i]->isActive() && !nodes[i]->isSilent() ? &nodes[i]->popFrames() : nullptr;
    Frames& output = mix(blocks, n, count);
    m_output->pushAndCopy(output, std::clamp(n, 0, output.getLength()));
}

int InputSwitch::blockLines(const void* (&lines)[kBlockLines]) const
{
    return switchLines(&m_output, lines, kBlockLines);
}

Frames& InputSwitch::processLive(Frames& input, int channel, int n)
{
    takePendingSelection(m_lock, m_stateEvents);
    // The one block is the live input's; every other channel is silent or unwired, as process
    // would find it, and its fade runs all the same.
    const int count = m_inputs.count();
    Frames* blocks[kMaxChannels];
    onlyChannelBlock(blocks, count, channel, input);
    return mix(blocks, n, count);
}

Frames& InputSwitch::mix(Frames* const* blocks, int n, int count) noexcept
{
    // The mix goes over the first input's block where it can, so the block that came in goes on
    // and the switch's own block stays out of the cache.
    Frames* onto = n <= m_outputBlock.getLength() ? mixTarget(blocks, n, count) : nullptr;
    Frames& output = onto != nullptr ? *onto : m_outputBlock;
    mixInputs(blocks, output, n, count);
    return output;
}

std::shared_ptr<ProcessAdapter::InputNode> InputSwitch::addInput()
{
    if (getNumInputNodes() >= kMaxChannels)
        return nullptr;  // as many inputs as a creator allows: a stored circuit holds no more
    auto guard = QEB_TIMED_LOCK(m_lock, kLockWait);
    auto node = addInputNode("Inputswitch InputNode(" + std::to_string(getNumInputNodes() + 2) + ")");
    addChannel();
    channelAdded();
    m_inputs.append(node.get());
    return node;
}

void InputSwitch::setState(int index)
{
    requestSelect(static_cast<std::uint32_t>(index));
}

int InputSwitch::getState()
{
    const auto& node = getAdapterNode();
    return node && node->isActive() ? static_cast<int>(getCurrent()) : -1;
}

template <class Archive>
void InputSwitch::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & boost::serialization::base_object<Switch>(*this);
    serializeParameters(ar);
    if constexpr (Archive::is_loading::value) {
        const int count = getCount();
        const bool fits = count >= kMinChannels && count <= kMaxChannels && parametersFit() &&
                          getNumInputNodes() == count && getNumOutputNodes() == 1;
        if (!fits)
            QEB_THROW(com::qebError::SerializationError, "input switch does not match its inputs");
        const auto host = getHostInfo();
        if (!host)
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
        setSampleRate(host->getSampleRate());
        m_inputs.assign(getInputNodes());
        m_output = getOutputNode(0).get();
        parametersRestored();
        m_outputBlock.resizeIfDifferent(host->getBlockSize());
    }
}

template void InputSwitch::serialize(boost::archive::text_oarchive&, const unsigned int);
template void InputSwitch::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
