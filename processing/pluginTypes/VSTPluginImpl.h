#pragma once
// The format implementation of a VST 2 plug-in loaded into this process. It plays the host towards
// the plug-in's AEffect record: maps its parameters onto the node's in both directions, lists the
// plug-ins of a shell module, opens its editor in a toolkit window, passes MIDI both ways and keeps
// its state as the plug-in's chunk.
//
// Every hosted VST 2 plug-in talks to one process-wide host callback (vst2HostCallback), which
// finds the implementation by the plug-in's AEffect record in the effect table. Inside Corvane
// (host information kind 0) requests the implementation does not answer itself go on to the host
// that loaded Corvane, as if they came from Corvane; inside the bridge program (kind 3) it answers
// them itself.
//
// Threads: process and processMidi on the audio thread (no allocation, no waiting); the editor
// operations on the window thread; the rest on the thread that changes or saves the graph. The
// plug-in may call back on any thread. setState and the plug-in's automation are kept apart by the
// state lock, which automation only tries.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "com/Serializable.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/hosting/EffectTable.h"
#include "processing/pluginTypes/OS_VSTPlugNode2x.h"

namespace vardun::dsp {
class VstMidiEventAdapter;
}

namespace kel::processing {

class VSTPluginImpl : public ::processing::OS_VSTPlugNode2x, public APluginImpl, public com::Serializable {
public:
    /// Loads the module (the plug-in's entry runs); nothing else is called on the plug-in yet.
    VSTPluginImpl(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters, const std::string& location);
    ~VSTPluginImpl() override;

    // --- APluginImpl: set-up -------------------------------------------------------------------
    void setAudioConfig() override;
    void suspend() override;
    void resume() override;
    void open() override;
    void close() override;
    int getNumInputs() override;
    int getNumOutputs() override;

    // --- APluginImpl: editor -------------------------------------------------------------------
    bool hasEditor() override;
    void setEditorWindow(WindowPtr) override {}
    void openEditor(WindowPtr window) override;
    void closeEditor(WindowPtr window) override;
    void editorIdle() override;
    bool isLoaded() override;

    // --- APluginImpl: programs -----------------------------------------------------------------
    int getNumPrograms() override;
    std::string getProgramName(int index) override;
    void setProgram(int index) override;
    int getProgram() override;

    // --- APluginImpl: MIDI, audio, information, state ------------------------------------------
    /// Cached at open: the plug-in is an instrument or can receive MIDI events.
    bool acceptsMidi() override;
    void processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) noexcept override;
    int getLatency() override;
    void fillPluginInfo(::processing::PluginInfo& info) override;
    void process(float** inputs, float** outputs, int count) noexcept override;
    State getState() override;
    /// Waits up to 1 s for the state lock (com::qebError::DeadlockException), hands the chunk to
    /// the plug-in and then reads every parameter back.
    void setState(int size, const void* data) override;
    /// Every parameter's value (getParameter, kept within 0..1) and display text from the plug-in.
    void syncParameters() override;

    // --- Own -----------------------------------------------------------------------------------
    /// A node parameter changed: sends its value to the plug-in unless the plug-in set it.
    virtual void parameterChanged(void* sender, float value);

    /// Answers a host call of this implementation's plug-in (the part of the host callback that
    /// needs the implementation). May throw; the callback catches.
    platform::vst2::VstIntPtr answerHostCall(platform::vst2::VstInt32 opcode, platform::vst2::VstInt32 index,
                                             platform::vst2::VstIntPtr value, void* ptr, float opt);

    using Handle = ::processing::EffectTable<VSTPluginImpl>::Handle;
    /// The implementation filed under a plug-in's record, kept alive while the handle lives (its
    /// destruction waits); empty when none is. Any thread; never blocks.
    static Handle findByEffect(platform::vst2::AEffect* effect) noexcept;

private:
    void initialise();
    void mapParameters();
    /// Every parameter from the plug-in (texts too, except on the audio thread); the plug-in is
    /// not told again what it holds.
    void readParametersBack();
    /// Parameter `index` takes the plug-in's value (and, off the audio thread, its text first).
    void readParameterBack(int index);
    /// Sets the node's parameter without sending the value to the plug-in.
    void setFromPlugin(::processing::parameter::Parameter& parameter, int index, float value);
    /// Reads back the parameters the plug-in reported since the last call. Window thread.
    void readReportedBack();
    void updateEditorSize(int width, int height);
    /// The plug-in reported a change of `index`. What it passes with the report is not taken: some
    /// plug-ins pass a value on a scale of their own, some report before they take the value.
    void automate(int index);
    platform::vst2::VstIntPtr answerLocally(platform::vst2::VstInt32 opcode, platform::vst2::VstIntPtr value, void* ptr);

    platform::vst2::VstTimeInfo m_timeInfo{};
    std::pair<int, int> m_editorSize{0, 0};
    std::atomic<int> m_latency{0};
    std::shared_ptr<vardun::dsp::VstMidiEventAdapter> m_eventAdapter;  // MIDI to the plug-in
    std::shared_ptr<vardun::dsp::VstMidiEventAdapter> m_sentEvents;    // MIDI from the plug-in, wrapped
    std::atomic_flag m_sentEventsBusy = ATOMIC_FLAG_INIT;
    std::timed_mutex m_stateLock;
    std::atomic<int> m_automationGuard{-1};
    // One mark per parameter the plug-in reported, read again at the next editor idle (a plug-in
    // that reports before it takes the value, a text the audio thread left unread). Made at open and
    // never moved: the audio thread marks without a lock.
    std::unique_ptr<std::atomic<bool>[]> m_reported;
    int m_reportedCount = 0;
    std::atomic<bool> m_anyReported{false};
    std::atomic<bool> m_acceptsMidi{false};
    // The node's parameters call this implementation until it is gone.
    std::vector<boost::signals2::scoped_connection> m_parameterConnections;
    bool m_opened = false;
    bool m_closed = false;
};

}  // namespace kel::processing
