/*
 * Loads one VST 2 effect from a shared library, drives it, and answers the calls it makes back
 * into the host. Requests to the effect go through dispatch, or straight to the function pointers
 * in its record for parameters and audio. Calls from the effect enter at the static hostCallback,
 * which finds the owning instance and passes them to answer, where they are recorded under a mutex
 * and then answered from the instance's state. The sample rate, block size and time record are
 * therefore shared by both directions: the driving methods write them and answer reads them, often
 * while a driving call is still running.
 */
#include "tools/host/HostedPlugin.h"

#include <dlfcn.h>

#include <cstdlib>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace corvane::host {

namespace vst2 = platform::vst2;

namespace {

// The instance whose effect is being created: its callback arrives before the effect record exists.
thread_local HostedPlugin* t_loading = nullptr;

// Text buffers are generous: an effect may write past the nominal limits.
constexpr std::size_t kTextBuffer = 256;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Loading and closing
// ---------------------------------------------------------------------------------------------

HostedPlugin::HostedPlugin(std::string path, void* library) : m_path(std::move(path)), m_library(library)
{
    m_hostCanDo = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent"};
    // Room made once here, before the effect exists; answer uses the capacity as its limit for the
    // per-block opcodes.
    m_calls.reserve(4096);
    m_timeInfo.sampleRate = m_sampleRate;
    m_timeInfo.tempo = 120.0;
    m_timeInfo.timeSigNumerator = 4;
    m_timeInfo.timeSigDenominator = 4;
    // The flags tell the effect which fields of the time record it may read, so a field the host
    // starts to maintain needs its flag here too.
    m_timeInfo.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTimeSigValid | vst2::kVstBarsValid;
}

std::unique_ptr<HostedPlugin> HostedPlugin::load(const std::string& path, const std::string& entryName)
{
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at its
    // first use during processing. RTLD_LOCAL keeps the module's symbols from resolving references
    // in modules loaded later, which matters because effects share entry point names.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror forgets its message once read, so the one result is kept and tested.
        const char* reason = dlerror();
        throw std::runtime_error("cannot load " + path + ": " + (reason ? reason : "unknown reason"));
    }
    vst2::PluginEntryProc entry = nullptr;
    // A name given by the caller has no fallback: if it is missing, load throws even when the
    // module exports VSTPluginMain.
    if (!entryName.empty()) {
        entry = reinterpret_cast<vst2::PluginEntryProc>(dlsym(library, entryName.c_str()));
    } else {
        entry = reinterpret_cast<vst2::PluginEntryProc>(dlsym(library, "VSTPluginMain"));
        if (entry == nullptr)
            entry = reinterpret_cast<vst2::PluginEntryProc>(dlsym(library, "main"));
    }
    if (entry == nullptr) {
        // No instance owns the library yet, so it is released by hand; after the next step the
        // destructor does it.
        dlclose(library);
        throw std::runtime_error(path + " has no entry point " + (entryName.empty() ? "VSTPluginMain or main" : entryName));
    }
    // Plain new, because the constructor is private and std::make_unique cannot reach it.
    std::unique_ptr<HostedPlugin> plugin(new HostedPlugin(path, library));
    // Set only around the entry call, and per thread, so that loads running on different threads
    // each find their own instance.
    t_loading = plugin.get();
    vst2::AEffect* effect = entry(&hostCallback);
    t_loading = nullptr;
    if (effect == nullptr || effect->magic != vst2::kEffectMagic) {
        // No effect was made, so there is nothing to close; the destructor releases the module.
        throw std::runtime_error(path + ": the entry point gave no effect");
    }
    // From here hostCallback finds the instance through this field. It holds the object's address,
    // so the object must stay where it is; that is why copying is deleted and load hands out a
    // pointer.
    effect->resvd1 = reinterpret_cast<std::intptr_t>(plugin.get());
    plugin->m_effect = effect;
    return plugin;
}

HostedPlugin::~HostedPlugin()
{
    // effClose has to come before dlclose, since the dispatcher's code lies in the module. The
    // members still exist at this point, so calls the effect makes while closing are answered as
    // usual.
    if (m_effect != nullptr)
        m_effect->dispatcher(m_effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    // Leak checkers can only name what leaked in a module that is still mapped.
    if (m_library != nullptr && std::getenv("CORVANE_HOST_KEEP_MODULES") == nullptr)
        dlclose(m_library);
}

// Needs m_effect, which load sets before it returns an instance.
std::intptr_t HostedPlugin::dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt)
{
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

// ---------------------------------------------------------------------------------------------
// What a host sees
// ---------------------------------------------------------------------------------------------

std::string HostedPlugin::textCall(std::int32_t opcode, std::int32_t index, std::size_t size)
{
    // The size is only a lower bound: parameterName passes 0 and still gets 256 bytes. The buffer
    // starts as zeros, so an effect that writes nothing yields an empty string.
    std::vector<char> buffer(std::max(size, kTextBuffer), 0);
    dispatch(opcode, index, 0, buffer.data());
    // Ends the text even if the effect filled the whole buffer without a terminator.
    buffer.back() = 0;
    return std::string(buffer.data());
}

std::string HostedPlugin::vendor() { return textCall(vst2::effGetVendorString, 0, vst2::kVstMaxVendorStrLen); }
std::string HostedPlugin::product() { return textCall(vst2::effGetProductString, 0, vst2::kVstMaxProductStrLen); }
std::string HostedPlugin::effectName() { return textCall(vst2::effGetEffectName, 0, vst2::kVstMaxEffectNameLen); }
std::string HostedPlugin::parameterName(std::int32_t index) { return textCall(vst2::effGetParamName, index, 0); }
std::string HostedPlugin::parameterLabel(std::int32_t index) { return textCall(vst2::effGetParamLabel, index, 0); }
std::string HostedPlugin::parameterDisplay(std::int32_t index) { return textCall(vst2::effGetParamDisplay, index, 0); }
std::int32_t HostedPlugin::vendorVersion() { return static_cast<std::int32_t>(dispatch(vst2::effGetVendorVersion)); }
std::int32_t HostedPlugin::vstVersion() { return static_cast<std::int32_t>(dispatch(vst2::effGetVstVersion)); }
std::int32_t HostedPlugin::category() { return static_cast<std::int32_t>(dispatch(vst2::effGetPlugCategory)); }

std::int32_t HostedPlugin::canDo(const std::string& text)
{
    // The dispatcher takes a non-const pointer, so the effect gets a writable copy; the copy lacks
    // the terminator, which is added next.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    return static_cast<std::int32_t>(dispatch(vst2::effCanDo, 0, 0, buffer.data()));
}

std::optional<vst2::VstPinProperties> HostedPlugin::inputProperties(std::int32_t index)
{
    vst2::VstPinProperties props{};
    // A zero answer means the effect described no such pin, and the zeroed record is dropped, not
    // returned as if it were filled in.
    if (dispatch(vst2::effGetInputProperties, index, 0, &props) == 0)
        return std::nullopt;
    return props;
}

std::optional<vst2::VstPinProperties> HostedPlugin::outputProperties(std::int32_t index)
{
    vst2::VstPinProperties props{};
    if (dispatch(vst2::effGetOutputProperties, index, 0, &props) == 0)
        return std::nullopt;
    return props;
}

// ---------------------------------------------------------------------------------------------
// Driving it
// ---------------------------------------------------------------------------------------------

void HostedPlugin::open() { dispatch(vst2::effOpen); }

void HostedPlugin::setSampleRate(float rate)
{
    // Both copies of the rate are updated before the effect is told, so a callback made from
    // inside the dispatch already sees the new one.
    m_sampleRate = rate;
    m_timeInfo.sampleRate = rate;
    dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
}

void HostedPlugin::setBlockSize(std::int32_t frames)
{
    m_blockSize = frames;
    dispatch(vst2::effSetBlockSize, 0, frames);
}

void HostedPlugin::setActive(bool active) { dispatch(vst2::effMainsChanged, 0, active ? 1 : 0); }
void HostedPlugin::setParameter(std::int32_t index, float value) { m_effect->setParameter(m_effect, index, value); }
float HostedPlugin::getParameter(std::int32_t index) { return m_effect->getParameter(m_effect, index); }

std::vector<std::uint8_t> HostedPlugin::getChunk(bool isPreset)
{
    // The effect stores the address of its own memory here. The bytes are copied out at once, so
    // the result does not depend on how long the effect keeps them.
    void* data = nullptr;
    const auto size = dispatch(vst2::effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::intptr_t HostedPlugin::setChunk(const std::vector<std::uint8_t>& data, bool isPreset)
{
    std::vector<std::uint8_t> copy(data);  // the effect may keep the pointer only for this call
    return dispatch(vst2::effSetChunk, isPreset ? 1 : 0, static_cast<std::intptr_t>(copy.size()), copy.data());
}

std::intptr_t HostedPlugin::sendMidi(const std::vector<MidiMessage>& messages)
{
    // Storage for the block: the header with one pointer per event, then the events themselves.
    const std::size_t header = offsetof(vst2::VstEvents, events) + sizeof(vst2::VstEvent*) * std::max<std::size_t>(messages.size(), 2);
    // One message still gets room for two pointers, five messages get room for five.
    std::vector<std::uint8_t> block(header, 0);
    std::vector<vst2::VstMidiEvent> midi;
    std::vector<vst2::VstMidiSysexEvent> sysex;
    // The event block points into these two vectors, so they must never reallocate while being
    // filled. Each could receive all the messages, hence the full count for both.
    midi.reserve(messages.size());
    sysex.reserve(messages.size());
    auto* events = reinterpret_cast<vst2::VstEvents*>(block.data());
    events->numEvents = static_cast<std::int32_t>(messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& message = messages[i];
        // The event is zeroed first, so a message shorter than three bytes leaves the remaining
        // data bytes at 0.
        if (message.bytes.size() <= 3) {
            vst2::VstMidiEvent event{};
            event.type = vst2::kVstMidiType;
            event.byteSize = sizeof(vst2::VstMidiEvent);
            event.deltaFrames = message.frame;
            std::copy(message.bytes.begin(), message.bytes.end(), event.midiData);
            midi.push_back(event);
            // Slot i keeps the caller's order across both vectors: note, sysex, note becomes
            // midi[0], sysex[0], midi[1].
            events->events[i] = reinterpret_cast<vst2::VstEvent*>(&midi.back());
        } else {
            vst2::VstMidiSysexEvent event{};
            event.type = vst2::kVstSysExType;
            event.byteSize = sizeof(vst2::VstMidiSysexEvent);
            event.deltaFrames = message.frame;
            event.dumpBytes = static_cast<std::int32_t>(message.bytes.size());
            // The dump is not copied; it points at the caller's bytes, which outlive the dispatch
            // below.
            event.sysexDump = reinterpret_cast<char*>(const_cast<std::uint8_t*>(message.bytes.data()));
            sysex.push_back(event);
            events->events[i] = reinterpret_cast<vst2::VstEvent*>(&sysex.back());
        }
    }
    return dispatch(vst2::effProcessEvents, 0, 0, events);
}

void HostedPlugin::process(float** inputs, float** outputs, std::int32_t frames)
{
    m_effect->processReplacing(m_effect, inputs, outputs, frames);
    // Advanced after the block, so an effect asking for the time while processing gets the
    // position of the block's first sample.
    m_timeInfo.samplePos += frames;
    // Worked out from the whole position, not added up per block, so rounding does not build up.
    // At 44100 Hz and tempo 120, 44100 samples give 1 second * 120 / 60 = 2 quarter notes. This
    // takes the current tempo as valid since position 0.
    m_timeInfo.ppqPos = m_timeInfo.samplePos / m_sampleRate * m_timeInfo.tempo / 60.0;
}

// ---------------------------------------------------------------------------------------------
// The host's side
// ---------------------------------------------------------------------------------------------

std::vector<HostCall> HostedPlugin::calls() const
{
    // Returns a copy made under the lock, so the caller can walk it while the effect goes on
    // calling.
    std::lock_guard lock(m_callsMutex);
    return m_calls;
}

std::vector<HostCall> HostedPlugin::callsOf(std::int32_t opcode) const
{
    std::lock_guard lock(m_callsMutex);
    std::vector<HostCall> found;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(found),
                 [opcode](const HostCall& call) { return call.opcode == opcode; });
    return found;
}

void HostedPlugin::clearCalls()
{
    std::lock_guard lock(m_callsMutex);
    // Clearing a vector keeps its capacity, so the reserved room is available again for the
    // per-block records.
    m_calls.clear();
}

void HostedPlugin::setHostCanDo(std::set<std::string> texts)
{
    // Replaces the whole set, including the defaults from the constructor.
    m_hostCanDo = std::move(texts);
}

std::intptr_t HostedPlugin::hostCallback(vst2::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                         std::intptr_t value, void* ptr, float opt)
{
    // While its entry point runs, the effect's record is not ours yet: its resvd1 may hold anything.
    HostedPlugin* self = t_loading;
    if (self == nullptr && effect != nullptr && effect->resvd1 != 0)
        self = reinterpret_cast<HostedPlugin*>(effect->resvd1);
    // With no instance to ask, only the version can be answered.
    if (self == nullptr)
        return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
    try {
        return self->answer(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;  // nothing of ours may unwind through the effect
    }
}

std::intptr_t HostedPlugin::answer(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt)
{
    // Recorded before it is answered, so opcodes the host does not support show up in the record
    // too. The pointer argument is left out; for audioMasterCanDo its text is copied.
    HostCall call{opcode, index, value, opt, {}};
    if (opcode == vst2::audioMasterCanDo && ptr != nullptr)
        call.text = static_cast<const char*>(ptr);
    {
        // The time and the process level are asked for every block: their records stop at the room
        // reserved up front, so a long run neither grows the record nor allocates on the audio thread.
        std::lock_guard lock(m_callsMutex);
        const bool perBlock = opcode == vst2::audioMasterGetTime || opcode == vst2::audioMasterGetCurrentProcessLevel;
        if (!perBlock || m_calls.size() < m_calls.capacity())
            m_calls.push_back(call);
    }
    switch (opcode) {
    case vst2::audioMasterVersion: return vst2::kVstVersion;
    // m_effect is still null while the entry point runs, so the answer during loading is 0.
    case vst2::audioMasterCurrentId: return m_effect != nullptr ? m_effect->uniqueID : 0;
    // The effect gets the address of the live record, not a snapshot: process changes it after
    // each block.
    case vst2::audioMasterGetTime: return m_timeInfoMissing ? 0 : reinterpret_cast<std::intptr_t>(&m_timeInfo);
    case vst2::audioMasterGetSampleRate: return static_cast<std::intptr_t>(m_sampleRate);
    case vst2::audioMasterGetBlockSize: return m_blockSize;
    case vst2::audioMasterGetCurrentProcessLevel: return m_processLevel.load(std::memory_order_relaxed);
    case vst2::audioMasterCanDo: return m_hostCanDo.count(call.text) != 0 ? 1 : 0;
    case vst2::audioMasterGetVendorString:
        if (ptr != nullptr)
            std::strcpy(static_cast<char*>(ptr), "Corvane");
        return 1;
    case vst2::audioMasterGetProductString:
        if (ptr != nullptr)
            std::strcpy(static_cast<char*>(ptr), "corvane-host");
        return 1;
    case vst2::audioMasterGetVendorVersion: return 1;
    case vst2::audioMasterSizeWindow:
        // The width arrives in index and the height in value.
        return m_sizeWindow && m_sizeWindow(index, static_cast<int>(value)) ? 1 : 0;
    // Acknowledged without further action; a caller that cares looks them up with callsOf.
    case vst2::audioMasterIOChanged:
    case vst2::audioMasterBeginEdit:
    case vst2::audioMasterEndEdit:
    case vst2::audioMasterWantMidi:
    case vst2::audioMasterAutomate:
    case vst2::audioMasterUpdateDisplay: return 1;
    default: return 0;
    }
}

}  // namespace corvane::host
