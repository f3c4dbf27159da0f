#include "platform/vst2/AudioEffectX.h"

#include <cstring>

namespace platform::vst2 {

namespace {

template <class Sample>
void writeSilence(Sample** outputs, VstInt32 channels, VstInt32 frames) noexcept
{
    if (outputs == nullptr || frames <= 0)
        return;
    for (VstInt32 c = 0; c < channels; ++c)
        if (outputs[c] != nullptr)
            std::memset(outputs[c], 0, sizeof(Sample) * static_cast<std::size_t>(frames));
}

}  // namespace

AudioEffectX::AudioEffectX(HostCallback host, VstInt32 numPrograms, VstInt32 numParams) : m_host(host)
{
    m_effect.magic = kEffectMagic;
    m_effect.dispatcher = &dispatchEntry;
    m_effect.process = &processEntry;
    m_effect.setParameter = &setParameterEntry;
    m_effect.getParameter = &getParameterEntry;
    m_effect.numPrograms = numPrograms;
    m_effect.numParams = numParams;
    m_effect.ioRatio = 1.0f;
    m_effect.object = this;
    m_effect.version = 1;
    m_effect.processReplacing = &processReplacingEntry;
    m_effect.processDoubleReplacing = &processDoubleReplacingEntry;
}

AudioEffectX::~AudioEffectX()
{
    delete m_editor;
}

AudioEffectX* AudioEffectX::fromAeffect(AEffect* effect) noexcept
{
    if (effect == nullptr || effect->magic != kEffectMagic || effect->dispatcher != &dispatchEntry)
        return nullptr;
    return static_cast<AudioEffectX*>(effect->object);
}

// ---------------------------------------------------------------------------------------------
// Calls from the host
// ---------------------------------------------------------------------------------------------

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen: open(); return 0;
    case effClose: close(); return 1;  // the entry deletes the effect after this
    case effSetProgram:
        if (value >= 0 && value < m_effect.numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName: if (text) setProgramName(text); return 0;
    case effGetProgramName: if (text) getProgramName(text); return 0;
    case effGetParamLabel: if (text) getParameterLabel(index, text); return 0;
    case effGetParamDisplay: if (text) getParameterDisplay(index, text); return 0;
    case effGetParamName: if (text) getParameterName(index, text); return 0;
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
    case effMainsChanged: value != 0 ? resume() : suspend(); return 0;
    case effEditGetRect:
        if (m_editor != nullptr && ptr != nullptr)
            return m_editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    case effEditOpen: return m_editor != nullptr && m_editor->open(ptr) ? 1 : 0;
    case effEditClose: if (m_editor) m_editor->close(); return 0;
    case effEditIdle: if (m_editor) m_editor->idle(); return 0;
    case effGetChunk: return ptr != nullptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk: return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    case effProcessEvents: return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
    case effGetProgramNameIndexed: return text != nullptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case effGetInputProperties:
        return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory: return getPlugCategory();
    case effGetEffectName: return text != nullptr && getEffectName(text) ? 1 : 0;
    case effGetVendorString: return text != nullptr && getVendorString(text) ? 1 : 0;
    case effGetProductString: return text != nullptr && getProductString(text) ? 1 : 0;
    case effGetVendorVersion: return getVendorVersion();
    case effCanDo: return text != nullptr ? canDo(text) : 0;
    case effGetTailSize: return getGetTailSize();
    case effGetParameterProperties:
        return ptr != nullptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion: return getVstVersion();
    case effStartProcess: return startProcess();
    case effStopProcess: return stopProcess();
    default: return 0;
    }
}

void AudioEffectX::resume()
{
    char tag[] = "receiveVstMidiEvent";
    if ((m_effect.flags & effFlagsIsSynth) != 0 || canDo(tag) == 1)
        wantEvents();
}

VstPlugCategory AudioEffectX::getPlugCategory()
{
    return (m_effect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

// ---------------------------------------------------------------------------------------------
// Calls to the host
// ---------------------------------------------------------------------------------------------

VstIntPtr AudioEffectX::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return m_host != nullptr ? m_host(&m_effect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 AudioEffectX::getMasterVersion()
{
    const auto version = callHost(audioMasterVersion);
    return version != 0 ? static_cast<VstInt32>(version) : 1;
}

void AudioEffectX::setParameterAutomated(VstInt32 index, float value)
{
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool AudioEffectX::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }
bool AudioEffectX::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }
bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }
bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::canHostDo(const char* text)
{
    return callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)) != 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

void AudioEffectX::wantEvents(VstInt32 filter)
{
    callHost(audioMasterWantMidi, 0, filter);
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    return callHost(audioMasterProcessEvents, 0, 0, events) != 0;
}

void AudioEffectX::setEditor(AEffEditor* editor)
{
    if (editor != m_editor)
        delete m_editor;
    m_editor = editor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

// ---------------------------------------------------------------------------------------------
// C entry points: no exception leaves them
// ---------------------------------------------------------------------------------------------

VstIntPtr AudioEffectX::dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    auto* self = fromAeffect(effect);
    if (self == nullptr)
        return 0;
    VstIntPtr result = 0;
    try {
        result = self->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        result = 0;
    }
    if (opcode == effClose) {
        // The host gives up the effect with this call; destructors report nothing to it.
        try {
            delete self;
        } catch (...) {
        }
        return 1;
    }
    return result;
}

void AudioEffectX::processEntry(AEffect* effect, float** /*inputs*/, float** /*outputs*/, VstInt32 /*frames*/)
{
    // Accumulating processing is not offered; a host that calls it anyway gets its buffers unchanged.
    (void)effect;
}

void AudioEffectX::processReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    auto* self = fromAeffect(effect);
    if (self == nullptr)
        return;
    try {
        self->processReplacing(inputs, outputs, frames);
    } catch (...) {
        writeSilence(outputs, effect->numOutputs, frames);
    }
}

void AudioEffectX::processDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs, VstInt32 frames)
{
    auto* self = fromAeffect(effect);
    if (self == nullptr)
        return;
    try {
        self->processDoubleReplacing(inputs, outputs, frames);
    } catch (...) {
        writeSilence(outputs, effect->numOutputs, frames);
    }
}

void AudioEffectX::setParameterEntry(AEffect* effect, VstInt32 index, float value)
{
    if (auto* self = fromAeffect(effect)) {
        try {
            self->setParameter(index, value);
        } catch (...) {
        }
    }
}

float AudioEffectX::getParameterEntry(AEffect* effect, VstInt32 index)
{
    if (auto* self = fromAeffect(effect)) {
        try {
            return self->getParameter(index);
        } catch (...) {
        }
    }
    return 0.0f;
}

}  // namespace platform::vst2
