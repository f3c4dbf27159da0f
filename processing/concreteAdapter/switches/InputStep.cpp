/*
 * Passes several inputs to one output, a step at a time, with a sequencer setting the gains. In
 * each cycle the audio thread gathers one block pointer per input, or is handed the single live
 * block, and both ways meet in mix, which runs the sequencer only if the lock was won. Step
 * changes come back through a callback and are announced as property events. Adding an input holds
 * the same lock, while the published node list is read without it. Construction and loading both
 * fill that list and the output pointer before a cycle can use them.
 */
#include "processing/concreteAdapter/switches/InputStep.h"

#include <algorithm>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "com/qebError/QEBError.h"
#include "com/qebError/QebTimedLock.h"
#include "processing/concreteAdapter/switches/ChannelCount.h"
#include "processing/node/IHostInfo.h"
#include "processing/node/ProcessAdapterNode.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/dsp/HostTimeInfo.h"

namespace processing {

namespace {

constexpr std::int64_t kLockWait = 1'000'000;  // microseconds

// Runs inside the base class initialiser, so a bad count throws before ProcessAdapter is built
// with it.
int checkedCount(int n)
{
    checkChannelCount(n, "input step");
    return n;
}

}  // namespace

InputStep::InputStep() = default;

InputStep::InputStep(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n)
    : ProcessAdapter(hostInfo, checkedCount(n), 1)
{
    // process goes through these published nodes and the raw m_output instead of the node lists,
    // so both are set once the base has made its nodes.
    m_inputs.assign(getInputNodes());
    m_output = getOutputNode(0).get();
    setName("StepInputAdapter");
    getOutputNode(0)->setName(getName() + " OutputNode");
    m_sequencer.create(hostInfo, n, [this](std::uint32_t o, std::uint32_t c) { onStepChanged(o, c); });
    for (int i = 0; i < n; ++i)
        getInputNode(i)->setName("StepInputNode[" + std::to_string(i + 1) + "]");
    if (hostInfo)
        m_outputBlock.resizeIfDifferent(hostInfo->getBlockSize());
}

InputStep::~InputStep() = default;

void InputStep::onStepChanged(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    m_stateEvents.announce(oldIndex, newIndex);
}

void InputStep::sendSwitchState(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    firePropertyChanged("switch state", StateValue(true, static_cast<std::int32_t>(oldIndex)),
                        StateValue(true, static_cast<std::int32_t>(newIndex)));
}

void InputStep::hostSettingsChanged()
{
    const auto host = getHostInfo();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    m_outputBlock.resizeIfDifferent(host->getBlockSize());
    m_sequencer.setSampleRate(host->getSampleRate());
}

void InputStep::process(int n)
{
    const auto host = m_sequencer.lockHost();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    // Tried only after the host check and held until the block is pushed. Missing it changes what
    // mix does, not whether the inputs are popped.
    std::unique_lock guard(m_lock, std::try_to_lock);
    const int count = m_inputs.count();
    ProcessAdapter::InputNode* const* nodes = m_inputs.data();
    Frames* blocks[kMaxChannels];  // on the stack, as the input switch keeps them
    // Popped even when the lock was missed, so an active, non-silent input does not keep its block
    // for a later cycle. Null tells mix that the channel brings nothing.
    for (int i = 0; i < count; ++i)
        blocks[i] = nodes[i]->isActive() && !nodes[i]->isSilent() ? &nodes[i]->popFrames() : nullptr;
    Frames& output = mix(*host, guard.owns_lock(), blocks, count, n);
    // With a 512-sample output block, n = 600 pushes 512 samples and a negative n pushes 0.
    m_output->pushAndCopy(output, std::clamp(n, 0, output.getLength()));
}

int InputStep::blockLines(const void* (&lines)[kBlockLines]) const
{
    lines[0] = &m_lock;  // the lock, then what the block reads beside it
    return 1 + m_sequencer.blockLines(lines + 1, kBlockLines - 1);
}

Frames& InputStep::processLive(Frames& input, int channel, int n)
{
    const auto host = m_sequencer.lockHost();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    std::unique_lock guard(m_lock, std::try_to_lock);
    // The one block is the live input's; every other channel is silent or unwired, as process
    // would find it.
    const int count = m_inputs.count();
    Frames* blocks[kMaxChannels];
    onlyChannelBlock(blocks, count, channel, input);
    return mix(*host, guard.owns_lock(), blocks, count, n);
}

Frames& InputStep::mix(kel::processing::IHostInfo& host, bool locked, Frames* const* blocks, int count, int n)
{
    if (locked) {
        m_stateEvents.flush();
        // Comes before the mix, so a sequence restart at transport start already counts for this
        // block.
        m_sequencer.watchTransport(host.getTimeInfo(vardun::dsp::HostTimeInfo::kRequestAll));
        // Over the first input's block where it can, as the input switch mixes.
        Frames* onto = n <= m_outputBlock.getLength() ? Switch::mixTarget(blocks, n, count) : nullptr;
        Frames& output = onto != nullptr ? *onto : m_outputBlock;
        m_sequencer.getStep().mixInputs(blocks, output, n);
        return output;
    }
    m_outputBlock.clear(std::clamp(n, 0, m_outputBlock.getLength()));  // an edit restarts the sequence
    return m_outputBlock;
}

std::shared_ptr<ProcessAdapter::InputNode> InputStep::addInput()
{
    if (getNumInputNodes() >= kMaxChannels)
        return nullptr;  // as many inputs as a creator allows: a stored circuit holds no more
    auto guard = QEB_TIMED_LOCK(m_lock, kLockWait);
    // The count is read before the node is added: with 2 inputs the name ends in (4).
    auto node = addInputNode("stepinput inputNode(" + std::to_string(getNumInputNodes() + 2) + ")");
    m_sequencer.appendStep();
    // Published last, once the node and its step exist, since process reads this list even without
    // the lock.
    m_inputs.append(node.get());
    return node;
}

int InputStep::getState()
{
    const auto& node = getAdapterNode();
    return node && node->isActive() ? m_sequencer.getCurrent() : -1;
}

template <class Archive>
void InputStep::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    m_sequencer.serializeFields(ar, [this](std::uint32_t o, std::uint32_t c) { onStepChanged(o, c); });
    if constexpr (Archive::is_loading::value) {
        m_sequencer.keepHost(getHostInfo());
        const int count = m_sequencer.getStep().getCount();
        // mix hands the step one block pointer per input, so the counts must agree before the
        // nodes are published: 3 steps need exactly 3 inputs, and one output.
        if (getNumInputNodes() != count || getNumOutputNodes() != 1)
            QEB_THROW(com::qebError::SerializationError, "input step does not match its inputs");
        const auto host = getHostInfo();
        if (!host)
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
        m_outputBlock.resizeIfDifferent(host->getBlockSize());
        m_inputs.assign(getInputNodes());
        m_output = getOutputNode(0).get();
        // The rates are not stored; a loaded step must fade correctly before the graph's next
        // host-settings pass as well.
        m_sequencer.setSampleRate(host->getSampleRate());
    }
}

// The template body is in this source file, so other sources can link only against the archive
// types instantiated here.
template void InputStep::serialize(boost::archive::text_oarchive&, const unsigned int);
template void InputStep::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
