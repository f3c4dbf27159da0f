/*
 * Drives a cyclic step clock that spreads one stereo input over several outputs. process pops the
 * input, obtains a block for each active output, lets spread fill them and pushes them on, while
 * processLive does the same work on the one block handed to it. Both go through spread, which
 * advances the clock only if the caller got the lock that addOutput holds during an edit. A change
 * of step travels from the sequencer's callback through onStepChanged to the event hand-over,
 * which ends in sendSwitchState.
 */
#include "processing/concreteAdapter/switches/OutputStep.h"

#include <algorithm>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "com/qebError/QEBError.h"
#include "com/qebError/QebTimedLock.h"
#include "processing/concreteAdapter/switches/ChannelCount.h"
#include "processing/concreteAdapter/switches/OutputBlocks.h"
#include "processing/node/IHostInfo.h"
#include "processing/node/ProcessAdapterNode.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/dsp/HostTimeInfo.h"

namespace processing {

namespace {

constexpr std::int64_t kLockWait = 1'000'000;  // microseconds

// Returns n so that the check can stand in the initializer list: a count out of range throws
// before the base class is constructed with it.
int checkedCount(int n)
{
    checkChannelCount(n, "output step");
    return n;
}

}  // namespace

OutputStep::OutputStep() = default;

OutputStep::OutputStep(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int n)
    : ProcessAdapter(hostInfo, 1, checkedCount(n))
{
    m_outputs.assign(getOutputNodes());
    m_input = getInputNode(0).get();
    setName("StepOutputAdapter");
    getInputNode(0)->setName(getName() + " InputNode");
    // The callback captures this object, and an archive cannot hold it, so serialize has to supply
    // the same callback again.
    m_sequencer.create(hostInfo, n, [this](std::uint32_t o, std::uint32_t c) { onStepChanged(o, c); });
    for (int i = 0; i < n; ++i)
        getOutputNode(i)->setName("StepOutputode[" + std::to_string(i + 1) + "]");
}

OutputStep::~OutputStep() = default;

void OutputStep::onStepChanged(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    m_stateEvents.announce(oldIndex, newIndex);
}

void OutputStep::sendSwitchState(std::uint32_t oldIndex, std::uint32_t newIndex)
{
    firePropertyChanged("switch state", StateValue(false, static_cast<std::int32_t>(oldIndex)),
                        StateValue(false, static_cast<std::int32_t>(newIndex)));
}

void OutputStep::hostSettingsChanged()
{
    const auto host = getHostInfo();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    m_sequencer.setSampleRate(host->getSampleRate());
}

void OutputStep::process(int n)
{
    // Checked before the input is popped, so the exception leaves the waiting block untouched.
    const auto host = m_sequencer.lockHost();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    // If obtained, the lock is held to the end of the cycle, so no output is appended while the
    // steps are in use. If not, the cycle still goes on, because the outputs need their blocks.
    std::unique_lock guard(m_lock, std::try_to_lock);
    // Read once for all the calls below: without the lock an edit may publish another output
    // meanwhile, and blocks is filled only up to this count.
    const int outputs = m_outputs.count();
    Frames& input = m_input->popFrames();
    Frames* blocks[kMaxChannels];  // on the stack, as the output switch keeps them
    takeOutputBlocks(*this, input, n, m_outputs.data(), outputs, blocks);
    // The input may itself be one of the blocks, so its samples may be overwritten here.
    spread(*host, guard.owns_lock(), input, blocks, outputs, n);
    pushOutputBlocks(m_outputs.data(), outputs, blocks, n);
}

int OutputStep::blockLines(const void* (&lines)[kBlockLines]) const
{
    lines[0] = &m_lock;  // the lock, then what the block reads beside it
    // The sequencer gets the rest of the array, and one entry less as its limit.
    return 1 + m_sequencer.blockLines(lines + 1, kBlockLines - 1);
}

Frames& OutputStep::processLive(Frames& input, int channel, int n)
{
    const auto host = m_sequencer.lockHost();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    std::unique_lock guard(m_lock, std::try_to_lock);
    // The input block is the live output's, as the push onto the adapter node would leave it with
    // one active output.
    const int outputs = m_outputs.count();
    Frames* blocks[kMaxChannels];
    onlyChannelBlock(blocks, outputs, channel, input);
    spread(*host, guard.owns_lock(), input, blocks, outputs, n);
    return input;
}

void OutputStep::spread(kel::processing::IHostInfo& host, bool locked, Frames& input, Frames* const* blocks,
                        int outputs, int n)
{
    // Limits the work to what the input holds: 512 samples asked of a block of 256 give 256, and a
    // negative n gives 0.
    const int count = std::clamp(n, 0, input.getLength());
    if (locked) {
        m_stateEvents.flush();
        // Comes before the spread, so that what the clock learns from the transport already counts
        // for this block.
        m_sequencer.watchTransport(host.getTimeInfo(vardun::dsp::HostTimeInfo::kRequestAll));
        m_sequencer.getStep().spreadInput(input.channel(0), input.channel(1), blocks, count);
        return;
    }
    // An edit restarts the sequence: this block is silent.
    for (int k = 0; k < outputs; ++k)
        if (Frames* out = blocks[k])
            out->clear(std::clamp(count, 0, out->getLength()));
}

std::shared_ptr<ProcessAdapter::OutputNode> OutputStep::addOutput()
{
    // Tested before the lock is requested, so a full processor answers null at once instead of
    // waiting.
    if (getNumOutputNodes() >= kMaxChannels)
        return nullptr;  // as many outputs as a creator allows: a stored circuit holds no more
    auto guard = QEB_TIMED_LOCK(m_lock, kLockWait);
    auto node = addOutputNode("StepOutput outputNode(" + std::to_string(getNumOutputNodes() + 2) + ")");
    // The step is appended before the node is published, both under the lock, so a block that owns
    // the lock finds a step for each output it counts.
    m_sequencer.appendStep();
    m_outputs.append(node.get());
    return node;
}

int OutputStep::getState()
{
    const auto& node = getAdapterNode();
    return node && node->isActive() ? m_sequencer.getCurrent() : -1;
}

template <class Archive>
void OutputStep::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    m_sequencer.serializeFields(ar, [this](std::uint32_t o, std::uint32_t c) { onStepChanged(o, c); });
    if constexpr (Archive::is_loading::value) {
        // process gets its host from the sequencer, so a loaded step must hand it over here.
        m_sequencer.keepHost(getHostInfo());
        const int count = m_sequencer.getStep().getCount();
        // Three stored steps need exactly three outputs. The test precedes the assignments below,
        // so a mismatch publishes no nodes.
        if (getNumInputNodes() != 1 || getNumOutputNodes() != count)
            QEB_THROW(com::qebError::SerializationError, "output step does not match its outputs");
        m_outputs.assign(getOutputNodes());
        m_input = getInputNode(0).get();
        // The rates are not stored; with the host known, a loaded step fades correctly before the
        // graph's next host-settings pass as well.
        if (const auto host = getHostInfo()) {
            m_sequencer.setSampleRate(host->getSampleRate());
        }
    }
}

// The template's body is visible only in this source file, so each archive type in use needs its
// instantiation here.
template void OutputStep::serialize(boost::archive::text_oarchive&, const unsigned int);
template void OutputStep::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
