#pragma once
// The effect base class: owns the effect record a host talks to, turns the host's dispatcher calls
// into virtual calls with the interface's usual defaults, and wraps the calls an effect makes to its
// host. A plug-in derives from it and overrides what it supports.
//
// Threads: the host calls processReplacing (and usually processEvents and setParameter) on its audio
// thread, the rest on its window or main thread. No exception leaves a call from the host: each entry
// catches, answers 0 (the dispatcher) or writes silence (processing).

#include <atomic>

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/Vst2.h"

namespace platform::vst2 {

class AudioEffectX {
public:
    AudioEffectX(HostCallback host, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffectX();  // deletes the editor

    AudioEffectX(const AudioEffectX&) = delete;
    AudioEffectX& operator=(const AudioEffectX&) = delete;

    /// The record handed to the host; its `object` points back to this effect.
    AEffect* getAeffect() noexcept { return &m_effect; }
    /// The effect behind a record that an AudioEffectX made, else null.
    static AudioEffectX* fromAeffect(AEffect* effect) noexcept;
    HostCallback getAudioMaster() const noexcept { return m_host; }

    // ---- calls from the host (defaults: nothing supported) ----------------------------------
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    /// Asks the host for MIDI events when the effect is an instrument or can receive MIDI events.
    virtual void resume();
    virtual void setSampleRate(float rate) { m_sampleRate = rate; }
    virtual void setBlockSize(VstInt32 frames) { m_blockSize = frames; }
    /// Audio thread.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 frames) = 0;
    /// Audio thread.
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/, VstInt32 /*frames*/) {}
    /// Audio thread; 1 when the events were taken.
    virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    // Text calls write a zero-terminated text into the host's buffer.
    virtual void getParameterLabel(VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { *text = 0; }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { *text = 0; }
    virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return false; }
    virtual bool getParameterProperties(VstInt32 /*index*/, VstParameterProperties* /*props*/) { return false; }
    virtual VstInt32 getProgram() { return m_currentProgram; }
    virtual void setProgram(VstInt32 program) { m_currentProgram = program; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { *name = 0; }
    virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) { return false; }
    /// Points `data` at the state (owned by the effect until the next call) and returns its size.
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*size*/, bool /*isPreset*/) { return 0; }
    virtual bool getInputProperties(VstInt32 /*index*/, VstPinProperties* /*props*/) { return false; }
    virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*props*/) { return false; }
    virtual VstPlugCategory getPlugCategory();
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    /// 1: can do, -1: cannot, 0: does not know.
    virtual VstInt32 canDo(char* /*text*/) { return 0; }
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }

    // ---- calls to the host -------------------------------------------------------------------
    /// Sets the parameter through setParameter, then reports the value to the host as automation.
    void setParameterAutomated(VstInt32 index, float value);
    bool beginEdit(VstInt32 index);
    bool endEdit(VstInt32 index);
    /// Tells the host that inputs, outputs or the initial delay changed.
    bool ioChanged();
    bool sizeWindow(VstInt32 width, VstInt32 height);
    bool canHostDo(const char* text);
    /// The host's time record for the requested `filter` bits, or null; owned by the host.
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    void wantEvents(VstInt32 filter = 1);

    // ---- the effect record ---------------------------------------------------------------------
    void setUniqueID(VstInt32 id) noexcept { m_effect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) noexcept { m_effect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) noexcept { m_effect.numOutputs = outputs; }
    /// Any thread (a new delay is found on the timer worker): stored atomically, since the host
    /// reads the field of the effect record whenever it likes.
    void setInitialDelay(VstInt32 samples) noexcept
    {
        std::atomic_ref<VstInt32>(m_effect.initialDelay).store(samples, std::memory_order_relaxed);
    }
    void canProcessReplacing(bool state) noexcept { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state) noexcept { setFlag(effFlagsProgramChunks, state); }
    void isSynth(bool state) noexcept { setFlag(effFlagsIsSynth, state); }
    /// True: the effect makes no sound once its input is silent.
    void noTail(bool state) noexcept { setFlag(effFlagsNoSoundInStop, state); }
    /// Takes ownership of `editor` (deleting the previous one) and sets the has-editor flag.
    void setEditor(AEffEditor* editor);
    AEffEditor* getEditor() const noexcept { return m_editor; }

protected:
    float m_sampleRate = 44100.0f;
    VstInt32 m_blockSize = 1024;

private:
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    void setFlag(VstInt32 flag, bool state) noexcept { m_effect.flags = state ? (m_effect.flags | flag) : (m_effect.flags & ~flag); }

    static VstIntPtr dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    static void processEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
    static void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
    static void processDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs, VstInt32 frames);
    static void setParameterEntry(AEffect* effect, VstInt32 index, float value);
    static float getParameterEntry(AEffect* effect, VstInt32 index);

    HostCallback m_host;
    AEffect m_effect{};
    AEffEditor* m_editor = nullptr;
    VstInt32 m_currentProgram = 0;
};

}  // namespace platform::vst2
