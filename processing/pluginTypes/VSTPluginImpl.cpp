/*
 * Runs a VST 2 module in this process and carries parameters, programs, state, MIDI and editor
 * calls between it and the host. The constructor loads the module, open initialises it and leaves
 * it switched on, and close shuts it down once. Calls from the module arrive at vst2HostCallback,
 * which finds the implementation through a process-wide effect table. Parameter values travel both
 * ways: m_automationGuard keeps a value read from the plug-in from being sent back to it, and
 * m_stateLock keeps reports from other threads out while a state is restored.
 */
#include "processing/pluginTypes/VSTPluginImpl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "com/qebError/QEBError.h"
#include "com/qebError/QebTimedLock.h"
#include "platform/vst2/AudioEffectX.h"
#include "processing/base/AudioThread.h"
#include "processing/hosting/EffectTable.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/model/ObjectAddress.h"
#include "processing/node/HostedAudioSetup.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/legacy/VSTPlugin2x.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/dsp/HostTimeInfo.h"
#include "vardun/dsp/VstMidiEventAdapter.h"
#include "vardun/tavik/components/windows/Window.h"

namespace kel::processing {

namespace vst2 = platform::vst2;
using ::processing::OS_VSTPlugNode2x;

namespace {

constexpr std::int64_t kStateLockWait = 1'000'000;

::processing::EffectTable<VSTPluginImpl>& effectTable()
{
    // A module's callback receives nothing but an AEffect pointer; this table, shared by all
    // instances, leads from it to the object.
    static ::processing::EffectTable<VSTPluginImpl> table;
    return table;
}

// The pieces of the host's information the loader hands over: the real host's callback and the
// effect that host knows. Neither exists in the bridge program.
std::pair<vst2::HostCallback, vst2::AEffect*> realHostOf(const std::shared_ptr<IHostInfo>& host)
{
    if (!host)
        return {nullptr, nullptr};
    auto* effect = host->getEffect();
    return {host->getAudioMaster(), effect != nullptr ? effect->getAeffect() : nullptr};
}

vst2::VstIntPtr passToRealHost(vst2::HostCallback host, vst2::AEffect* outer, vst2::VstInt32 opcode,
                               vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr, float opt)
{
    // Without a real host the answer is 0, which a VST 2 plug-in reads as a request not handled.
    return host != nullptr ? host(outer, opcode, index, value, ptr, opt) : 0;
}

// Answers of the host callback that need no implementation; -2 when the request goes on.
constexpr vst2::VstIntPtr kNotAnswered = -2;

vst2::VstIntPtr fixedAnswer(vst2::VstInt32 opcode, void* ptr)
{
    switch (opcode) {
    case vst2::audioMasterVersion:
        return vst2::kVstVersion;
    case vst2::audioMasterCanDo: {
        if (ptr == nullptr)
            return 0;
        // The text comes from the plug-in, so reading stops after 256 characters even if no
        // terminator follows.
        const std::string text(static_cast<const char*>(ptr), strnlen(static_cast<const char*>(ptr), 256));
        if (text == "sizeWindow" || text == "shellCategory" || text == "receiveVstMidiEvent" ||
            text == "sendVstMidiEvent" || text == "sendVstTimeInfo")
            return 1;
        // -1 is VST 2's definite no. A text in neither list is left open and goes on to the
        // implementation or the real host.
        if (text == "acceptIOChanges" || text == "reportConnectionChanges")
            return -1;
        return kNotAnswered;
    }
    // Edit gestures end here: neither the implementation nor the real host hears of them.
    case vst2::audioMasterBeginEdit:
    case vst2::audioMasterEndEdit:
        return 0;
    default:
        return kNotAnswered;
    }
}

}  // namespace

}  // namespace kel::processing

namespace processing {

namespace vst2 = platform::vst2;

// The one callback of every hosted VST 2 module. No exception leaves it: a plug-in is C code.
vst2::VstIntPtr vst2HostCallback(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index,
                                 vst2::VstIntPtr value, void* ptr, float opt)
{
    using kel::processing::VSTPluginImpl;
    try {
        // Answered first because these opcodes need no record, so they work during loading and for
        // unknown effects too.
        const auto fixed = kel::processing::fixedAnswer(opcode, ptr);
        if (fixed != kel::processing::kNotAnswered)
            return fixed;
        // A module asking from inside its entry, on the loading thread: its record is not filed yet.
        const auto loading = OS_VSTPlugNode2x::passThrough();
        if (loading.active) {
            // A shell module asks this from its entry to learn which of its plug-ins it should
            // create.
            if (opcode == vst2::audioMasterCurrentId)
                return loading.shellId;
            if (loading.host != nullptr) {
                OS_VSTPlugNode2x::suspendPassThrough(true);
                // The destructor lifts the suspension on a normal return and on an exception
                // alike.
                struct Restore {
                    ~Restore() { OS_VSTPlugNode2x::suspendPassThrough(false); }
                } restore;
                return loading.host(loading.outer, opcode, index, value, ptr, opt);
            }
        }
        // Held for the call: the implementation may be destroyed meanwhile on another thread.
        if (const auto impl = VSTPluginImpl::findByEffect(effect))
            return impl->answerHostCall(opcode, index, value, ptr, opt);
        // An effect that is not in this table is offered to VSTPlugin, and 0 is the answer when
        // that does not take the call either.
        vst2::VstIntPtr answer = 0;
        if (VSTPlugin::answerHostCall(effect, opcode, index, value, ptr, opt, answer))
            return answer;
        return 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace processing

namespace kel::processing {

// ---- Construction -----------------------------------------------------------------------------

VSTPluginImpl::VSTPluginImpl(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters,
                             const std::string& location)
    : OS_VSTPlugNode2x(location), APluginImpl(hostInfo, location, parameters)
{
    const auto [host, outer] = realHostOf(hostInfo);
    // An exception from load leaves the constructor; PluginFactory::create turns an architecture
    // mismatch into a bridged plug-in. A module that merely failed to load is noticed later,
    // through isLoaded.
    load(host, outer);
}

VSTPluginImpl::~VSTPluginImpl()
{
    // Covers an object destroyed without close, so that the callback cannot find it afterwards.
    effectTable().erase(m_effect, this);
}

VSTPluginImpl::Handle VSTPluginImpl::findByEffect(vst2::AEffect* effect) noexcept
{
    return effectTable().find(effect);
}

// ---- Set-up -----------------------------------------------------------------------------------

void VSTPluginImpl::setAudioConfig()
{
    auto host = getHostInfo();
    if (!host)
        return;  // nothing to apply; the node reports the missing host itself
    applyAudioSetup(*host);
}

void VSTPluginImpl::suspend()
{
    setMains(false);
}

void VSTPluginImpl::resume()
{
    setMains(true);
}

void VSTPluginImpl::open()
{
    // A shell module holds several plug-ins. The exception carries their list to the caller, and
    // this object stays uninitialised: no effOpen is sent and no parameters are mapped.
    auto plugins = listShellPlugins();
    if (!plugins.empty())
        throw ::processing::ShellPluginException(getLocation(), std::move(plugins));
    initialise();
}

void VSTPluginImpl::initialise()
{
    // Filed before anything is dispatched, so that a host call the plug-in makes from within
    // effOpen already finds this object.
    effectTable().insert(m_effect, this);
    m_opened = true;
    m_latency = m_effect->initialDelay;
    // Opening goes on after a failed load: m_effect is then the empty effect, which the following
    // steps address like any other, and the error text tells the user.
    if (!isLoaded())
        setErrorText(isVst3Module() ? getLocation() + ": is a VST 3 module (no VSTPluginMain); add its .vst3 bundle"
                                    : "could not load " + getLocation());
    auto host = KEL_REQUIRE_HOST_INFO();
    applyAudioSetup(*host);
    dispatch(vst2::effOpen);
    mapParameters();
    m_programNames = readProgramNames();
    // The MIDI paths are prepared here so that the audio thread never allocates for them.
    m_acceptsMidi = readAcceptsMidi();
    m_eventAdapter = makeMidiAdapter();
    // Starts without a block; answerLocally points it at each block the plug-in sends.
    m_sentEvents = vardun::dsp::VstMidiEventAdapter::wrap(nullptr);
    // The sequence ends with the mains on, so processing can follow without a further resume.
    resume();
    suspend();
    resume();
}

void VSTPluginImpl::mapParameters()
{
    auto* parameters = getParameters();
    if (parameters == nullptr)
        return;
    const int count = std::max(m_effect->numParams, 0);
    // Restored parameters stay in their places. With 3 restored and 5 in the plug-in, slots 3 and
    // 4 start empty and are filled below from the plug-in's values; with 2 in the plug-in, the
    // third is dropped. A restored value is not sent to the plug-in here.
    parameters->resize(static_cast<std::size_t>(count));
    // Made once and never resized, because automate may touch the flags from another thread.
    // m_reportedCount, not the current numParams, is therefore the limit for indexing them.
    if (!m_reported) {
        m_reported = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(count));
        m_reportedCount = count;
    }
    for (int i = 0; i < count; ++i) {
        auto& parameter = (*parameters)[static_cast<std::size_t>(i)];
        if (!parameter)
            parameter = makeParameter(i, heldValue(i));
        // The plug-in index travels as the parameter's index, whether new or restored.
        parameter->setIndex(i);
        // Connected last, so creating the parameter and setting its index do not reach
        // parameterChanged through this listener.
        m_parameterConnections.emplace_back(
            parameter->addValueChangedListener([this](void* sender, float value) { parameterChanged(sender, value); }));
    }
}

void VSTPluginImpl::close()
{
    if (m_closed)
        return;
    // Set before the plug-in is called, so a second close, even one arising during this one, does
    // nothing.
    m_closed = true;
    // The plug-in is switched off before effClose, because no call may follow effClose on the same
    // effect.
    suspend();
    dispatch(vst2::effClose);
    // After effClose the record may be freed and its address reused by the next plug-in.
    effectTable().erase(m_effect, this);
    if (isLoaded())
        unload();  // a module that will not unload stays mapped; nothing else to do
}

int VSTPluginImpl::getNumInputs()
{
    // The count is the plug-in's own claim; a negative one is taken as none.
    return std::max(m_effect->numInputs, 0);
}

int VSTPluginImpl::getNumOutputs()
{
    return std::max(m_effect->numOutputs, 0);
}

// ---- Editor -----------------------------------------------------------------------------------

bool VSTPluginImpl::hasEditor()
{
    return effectHasEditor();
}

void VSTPluginImpl::openEditor(WindowPtr window)
{
    if (!window || !window->getWindowImpl())
        return;
    if (const auto size = editorRect()) {
        // Forgetting the old size makes the property change fire even when the editor reopens at
        // the size it had before. Reopened at 400 by 300, it reports a change from 0 by 0, where
        // the comparison in updateEditorSize would otherwise stay silent.
        m_editorSize = {0, 0};
        updateEditorSize(size->first, size->second);
    }
    showEditorIn(window->getWindowImpl()->getNativeHandle(), true);
}

void VSTPluginImpl::closeEditor(WindowPtr window)
{
    if (window && window->getWindowImpl())
        showEditorIn(window->getWindowImpl()->getNativeHandle(), false);
}

void VSTPluginImpl::editorIdle()
{
    // The plug-in gets its idle time first; then the parameters it reported since the last idle
    // are read again, with their display text.
    dispatch(vst2::effEditIdle);
    readReportedBack();
}

void VSTPluginImpl::updateEditorSize(int width, int height)
{
    const std::pair<int, int> size{width, height};
    if (size == m_editorSize)
        return;
    const auto old = m_editorSize;
    // Stored before firing, so a listener that asks for the same size again stops at the
    // comparison above.
    m_editorSize = size;
    firePropertyChanged("editor size", old, size);
}

bool VSTPluginImpl::isLoaded()
{
    return m_effect != OS_VSTPlugNode2x::emptyEffect();
}

// ---- Programs ---------------------------------------------------------------------------------

int VSTPluginImpl::getNumPrograms()
{
    return programCount();
}

std::string VSTPluginImpl::getProgramName(int index)
{
    return programName(index);
}

void VSTPluginImpl::setProgram(int index)
{
    // A program replaces the parameter values inside the plug-in, so the host's copies are read
    // again, but only when the selection succeeded.
    if (selectProgram(index))
        readParametersBack();
}

int VSTPluginImpl::getProgram()
{
    return currentProgram();
}

void VSTPluginImpl::readParametersBack()
{
    auto* parameters = getParameters();
    if (parameters == nullptr)
        return;
    // The plug-in may change numParams after mapping. With 8 mapped parameters and numParams 5,
    // indices 0 to 4 are read and the rest keep their values.
    const int count = std::min(static_cast<int>(parameters->size()), std::max(m_effect->numParams, 0));
    for (int i = 0; i < count; ++i)
        readParameterBack(i);
}

void VSTPluginImpl::readParameterBack(int index)
{
    auto* parameters = getParameters();
    if (parameters == nullptr || index < 0 || index >= static_cast<int>(parameters->size()) ||
        index >= m_effect->numParams)
        return;
    auto& parameter = (*parameters)[static_cast<std::size_t>(index)];
    if (!parameter)
        return;
    const float value = heldValue(index);
    // The text before the value, both of the value the plug-in holds now: a knob that follows the
    // value reads it at once. The audio thread leaves the text alone (the text's lock and its copy
    // are editing work); the next editor idle reads it.
    if (!::processing::AudioThread::isCurrent())
        parameter->setDisplayText(dispatchText(vst2::effGetParamDisplay, index, 255));
    setFromPlugin(*parameter, index, value);
}

void VSTPluginImpl::setFromPlugin(::processing::parameter::Parameter& parameter, int index, float value)
{
    // setValue calls parameterChanged, which ignores the index held in the guard. With guard 3,
    // the change of parameter 3 is not echoed to the plug-in, while a change of parameter 5 made
    // by a listener is still sent. The destructor resets the guard to -1, no valid index, even if
    // a listener throws.
    struct Guard {
        std::atomic<int>& guard;
        ~Guard() { guard = -1; }
    } guard{m_automationGuard};
    m_automationGuard = index;
    parameter.setValue(value);
}

void VSTPluginImpl::readReportedBack()
{
    // Cleared before the scan, so a report arriving during it sets the flag again and is picked up
    // at the next idle.
    if (!m_anyReported.exchange(false))
        return;
    for (int i = 0; i < m_reportedCount; ++i)
        if (m_reported[static_cast<std::size_t>(i)].exchange(false))
            readParameterBack(i);
}

// ---- MIDI, audio, information ------------------------------------------------------------------

bool VSTPluginImpl::acceptsMidi()
{
    return m_acceptsMidi.load(std::memory_order_relaxed);
}

void VSTPluginImpl::processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) noexcept
{
    if (!acceptsMidi() || !events || !m_eventAdapter)
        return;
    try {
        sendMidi(*m_eventAdapter, events);
    } catch (...) {
        // a list too large for the reserved block could not be copied: the block's events are lost
    }
}

int VSTPluginImpl::getLatency()
{
    m_latency = m_effect->initialDelay;
    return m_latency;
}

void VSTPluginImpl::fillPluginInfo(::processing::PluginInfo& info)
{
    info.name = dispatchText(vst2::effGetEffectName, 0, 2048);
    if (info.name.empty())
        info.name = pluginNameFromLocation(getLocation());
    info.vendor = dispatchText(vst2::effGetVendorString, 0, 2048);
    info.is_synth = (m_effect->flags & vst2::effFlagsIsSynth) != 0 ? 1 : 0;
    // uniqueID is a signed 32-bit number, so an id with its top bit set is written as a negative
    // decimal.
    info.uidX = std::to_string(m_effect->uniqueID);
    info.plugin_type = kFormatVst2;
}

void VSTPluginImpl::process(float** inputs, float** outputs, int count) noexcept
{
    processBlock(inputs, outputs, count);
}

// ---- State ------------------------------------------------------------------------------------

APluginImpl::State VSTPluginImpl::getState()
{
    const auto chunk = readChunk();
    if (!chunk)
        return {};
    // readChunk's pair is handed over in reverse order. A plug-in without a chunk gave the empty
    // state above.
    return {chunk->second, chunk->first};
}

void VSTPluginImpl::setState(int size, const void* data)
{
    // Held to the end of the restore: reports that other threads make meanwhile fail automate's
    // try_lock and are dropped, so half-restored values do not reach the parameters.
    auto guard = QEB_TIMED_LOCK(m_stateLock, kStateLockWait);
    if (size <= 0 || data == nullptr)
        return;
    // Index 0 means the whole bank rather than the current program. The cast is needed because VST
    // 2 takes a non-const pointer.
    dispatch(vst2::effSetChunk, 0, size, const_cast<void*>(data));
    suspend();
    resume();
    // A chunk bypasses the parameter list, so without this last step the parameters would go on
    // showing the values from before the restore.
    readParametersBack();
}

void VSTPluginImpl::syncParameters()
{
    // Shares the restore's lock, so the values are not read in the middle of a setState on another
    // thread.
    auto guard = QEB_TIMED_LOCK(m_stateLock, kStateLockWait);
    readParametersBack();
}

// ---- Parameters both ways ---------------------------------------------------------------------

void VSTPluginImpl::parameterChanged(void* sender, float)
{
    auto* parameter = static_cast<::processing::parameter::Parameter*>(sender);
    auto* parameters = getParameters();
    if (parameter == nullptr || parameters == nullptr)
        return;
    const int index = parameter->getIndex();
    // The first test ends the echo of a value that setFromPlugin is just storing; the others
    // reject an index the list or the plug-in does not have.
    if (index == m_automationGuard.load() || index < 0 || index >= static_cast<int>(parameters->size()) ||
        index >= m_effect->numParams)
        return;
    // A VST 2 value lies within 0..1: one outside (a connection's, a script's) is kept at the end,
    // one that is no number (a script's 0/0) never reaches the plug-in.
    const float value = parameter->getValue();
    const float kept = withinRange(value);
    // For 1.4 kept is 1.0: the parameter is corrected to 1.0 under the guard, so the nested change
    // sends nothing, and 1.0 is sent once below. Written as a negated equality because a value
    // that is no number equals nothing and must count as changed too.
    if (!(kept == value))
        setFromPlugin(*parameter, index, kept);
    sendParameterValue(index, kept);
    // Asked for after the value was sent, since the plug-in formats the value it holds.
    parameter->setDisplayText(dispatchText(vst2::effGetParamDisplay, index, 255));
}

void VSTPluginImpl::automate(int index)
{
    auto* parameters = getParameters();
    if (parameters == nullptr || parameters->empty())
        return;
    // Never waits, because the plug-in may report from the audio thread.
    std::unique_lock<std::timed_mutex> lock(m_stateLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;  // a state is being restored: its values win
    if (index < 0 || index >= static_cast<int>(parameters->size()) || index >= m_effect->numParams)
        return;
    // Read again at the next editor idle, when the plug-in has surely taken the value.
    if (index < m_reportedCount) {
        // The index flag is set before the common one. In the other order an idle in between could
        // clear the common flag, find no index set and leave this report unread until another one
        // arrives.
        m_reported[static_cast<std::size_t>(index)].store(true);
        m_anyReported.store(true);
    }
    readParameterBack(index);
}

// ---- Host calls -------------------------------------------------------------------------------

vst2::VstIntPtr VSTPluginImpl::answerHostCall(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value,
                                              void* ptr, float opt)
{
    switch (opcode) {
    case vst2::audioMasterAutomate:
        automate(index);
        return 0;
    case vst2::audioMasterIOChanged: {
        // Read before getLatency, which overwrites m_latency; otherwise the two would always be
        // equal and no change would be announced.
        const int old = m_latency;
        const int now = getLatency();
        if (old != now)
            firePropertyChanged("process delay", old, now);
        return 0;
    }
    case vst2::audioMasterSizeWindow:
        // In this opcode index carries the width and value the height.
        updateEditorSize(index, static_cast<int>(value));
        return 1;
    default:
        break;
    }
    auto host = KEL_REQUIRE_HOST_INFO();
    // Host type 0 forwards what is left to the real host. Events the plug-in sends are the
    // exception: they stay here in every case, so that they reach fireMidi.
    if (host->getHostType() != 0 || opcode == vst2::audioMasterProcessEvents)
        return answerLocally(opcode, value, ptr);
    const auto [realHost, outer] = realHostOf(host);
    return passToRealHost(realHost, outer, opcode, index, value, ptr, opt);
}

vst2::VstIntPtr VSTPluginImpl::answerLocally(vst2::VstInt32 opcode, vst2::VstIntPtr value, void* ptr)
{
    switch (opcode) {
    case vst2::audioMasterIdle:
        // Slows down a plug-in that calls idle in a loop; the calling thread is blocked for 20
        // milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    case vst2::audioMasterGetTime: {
        auto host = KEL_REQUIRE_HOST_INFO();
        const auto mask = static_cast<std::int32_t>(value);
        if (const auto* info = host->getTimeInfo(vardun::dsp::fromVstTimeInfoMask(mask)))
            vardun::dsp::toVstTimeInfo(m_timeInfo, *info);
        m_timeInfo.flags |= mask;
        // The plug-in reads through this pointer after the call has returned, so it must point to
        // a member and not to a local. The next request overwrites the same record.
        return reinterpret_cast<vst2::VstIntPtr>(&m_timeInfo);
    }
    case vst2::audioMasterProcessEvents: {
        auto* block = static_cast<vst2::VstEvents*>(ptr);
        if (block == nullptr || block->numEvents <= 0)
            return 0;
        try {
            // One wrapper serves every block; a second thread sending at the same time gets its own.
            if (m_sentEvents && !m_sentEventsBusy.test_and_set(std::memory_order_acquire)) {
                // Clears the flag when fireMidi throws as well; left set, it would make each later
                // block take the path with a wrapper of its own.
                struct Release {
                    std::atomic_flag& flag;
                    ~Release() { flag.clear(std::memory_order_release); }
                } release{m_sentEventsBusy};
                m_sentEvents->rewrap(block);
                fireMidi(m_sentEvents);
                // The block belongs to the plug-in and is valid only during its call, so the
                // reused wrapper lets go of it before returning.
                m_sentEvents->rewrap(nullptr);
            } else {
                fireMidi(vardun::dsp::VstMidiEventAdapter::wrap(block));
            }
            return 1;
        } catch (...) {
            return 0;
        }
    }
    case vst2::audioMasterGetSampleRate:
        return static_cast<vst2::VstIntPtr>(hostedSampleRate(*KEL_REQUIRE_HOST_INFO()));
    case vst2::audioMasterGetBlockSize:
        return hostedBlockSize(*KEL_REQUIRE_HOST_INFO());
    default:
        return 0;
    }
}

}  // namespace kel::processing
