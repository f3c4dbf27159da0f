#pragma once
// The graph node of one hosted plug-in (VST 2, VST 3, script, or any of them in the bridge program).
// The node owns no plug-in code: at construction it asks the plug-in factory for a format
// implementation (APluginImpl) and hands it every block, every MIDI list, every editor request and
// its saved state. Around it the node gives what every graph member gives: one input and one output
// node per channel pair, the plug-in's parameters, MIDI in and out, its place in the state, and
// three parameters of its own that remember where the plug-in's editor was and whether it was open.
//
// A stored node whose plug-in cannot be made (module missing, not a plug-in, failing in its entry,
// of a processor no bridge runs, kept out of process by the crash journal since it ended a process
// that loaded it) or that refuses its stored state stays in the circuit: silent,
// under its stored name, with the error on the node (getText) and one line in the module log. Its
// stored state, channels and parameters are written unchanged by the next save; the rest of the
// circuit loads and sounds. The same holds for every kind, in process or bridged.
//
// Made by the model factory's creators ("unknown-plugin.Plugin", "vst2x.Plugin", "vst3x.Plugin",
// "au.Plugin", "lua.Plugin") from a plug-in location, or by the archive reader. The node's process
// delay is its plug-in's latency.
//
// Threads: process and the MIDI path on the audio thread under the graph lock (no allocation: the
// buffers are sized by allocateBuffers beforehand); the editor operations on the window thread; the
// rest on the thread that changes or saves the graph. The implementation's events arrive on
// whatever thread it sends them and are passed on there.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <boost/serialization/version.hpp>
#include <boost/signals2/connection.hpp>

#include "processing/hosting/HostedChannels.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/IPlugin.h"
#include "processing/node/MidiEventProcessor.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace boost::serialization {
class access;
}

namespace kel::processing {

class Plugin : public ::processing::ProcessAdapter,
               public ::processing::parameter::HasParameter,
               public ::processing::MidiEventProcessor,
               public IPlugin {
public:
    using ParameterList = std::vector<std::shared_ptr<::processing::parameter::Parameter>>;

    /// Creates, opens and sizes the node for the plug-in at `location` (format code as in
    /// PluginFormat; 0 decides by extension). Throws IllegalStateException "Hostinfo == NULL" or
    /// "try to creating plugin without impl.", and whatever the factory or the implementation
    /// throws (a shell module: processing::ShellPluginException).
    Plugin(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& location, int format);
    ~Plugin() override;

    /// Opens the plug-in at info.location for a moment and fills `info` (access 1 when it really
    /// loaded, else 2, with the implementation's error text in `whyNotLoaded` when given).
    /// Exceptions of the factory and the implementation pass to the caller.
    static void probePluginInfo(const std::shared_ptr<IHostInfo>& hostInfo, ::processing::PluginInfo& info,
                                std::string* whyNotLoaded = nullptr);

    // --- ProcessAdapter --------------------------------------------------------------------------
    void hostSettingsChanged() override;
    /// The plug-in's latency as last reported.
    int processDelay() const override { return m_latency.load(std::memory_order_relaxed); }
    /// Why a stored plug-in is silent, else the implementation's error text (empty while it works).
    std::string getText() const override;
    /// Audio thread.
    void process(int n) override;

    // --- HasParameter: exactly the plug-in's own parameters ---------------------------------------
    std::shared_ptr<::processing::parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return static_cast<int>(m_parameters.size()); }

    // --- MidiEventProcessor ----------------------------------------------------------------------
    /// Hands the filtered list to the implementation. Audio thread.
    void handleMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) override;

    // --- IPlugin ---------------------------------------------------------------------------------
    bool isSynth() const override { return m_info.is_synth != 0; }
    bool hasEditor() const override;
    void setEditorWindow(WindowPtr window) override;
    void openEditor(WindowPtr window) override;
    void closeEditor(WindowPtr window) override;
    void editorIdle() override;
    ParameterPtr getEditorX() const override { return m_editorX; }
    ParameterPtr getEditorY() const override { return m_editorY; }
    int getNumPrograms() const override;
    std::string getProgramName(int program) const override;
    void setProgram(int program) override;
    int getProgram() const override;
    std::shared_ptr<APluginImpl> getImpl() const override { return m_impl; }
    std::string getName() const override { return m_info.name; }
    void setStateText(const std::string& state) override;
    std::string getStateText() const override;
    bool isReady() const override { return m_impl != nullptr; }

    // --- Own -------------------------------------------------------------------------------------
    const ::processing::PluginInfo& getPluginInfo() const noexcept { return m_info; }
    ParameterPtr getEditorVisibility() const { return m_editorVisibility; }
    /// False for good once a restored state did not fit the plug-in's inputs and outputs, or the
    /// stored plug-in could not be made or refused its state.
    bool isProcessingEnabled() const noexcept { return m_processingEnabled; }
    /// Whether the node keeps its stored state for the next save (its plug-in is missing or refused it).
    bool keepsStoredState() const noexcept { return m_keepStoredState; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    Plugin();  // archives

    void init();
    /// Reading: checks the stored location against the plug-in collection (a moved file is found
    /// again by name or id text); the stored location stays when the collection has no answer.
    void resolveLocation();
    void allocateBuffers();
    void connectEditorParameters();
    void connectImpl();
    void onImplPropertyChanged(const vardun::com::events::PropertyChanged& event);
    /// Archive reading after the stored fields up to the parameter list.
    void restore(int storedInputs, int storedOutputs);
    /// Archive reading: makes the implementation; on failure the node stays without one and the
    /// error is kept. True when an implementation works.
    bool initStored();
    /// Archive reading: the node goes silent keeping what was stored, with `error` on it and in the log.
    void keepStored(const std::string& error, ParameterList storedParameters);

    bool m_processingEnabled = true;
    bool m_keepStoredState = false;
    std::string m_storedError;
    std::vector<char> m_storedState;
    int m_storedInputs = 0;
    int m_storedOutputs = 0;
    boost::signals2::scoped_connection m_openStateConnection;
    ::processing::PluginInfo m_info;
    std::string m_reservedText;
    ParameterPtr m_editorX;
    ParameterPtr m_editorY;
    ParameterPtr m_editorVisibility;
    std::shared_ptr<APluginImpl> m_impl;
    ::processing::HostedChannels m_channels;  // output blocks, silence, the pointers handed over
    ParameterList m_parameters;
    std::atomic<int> m_latency{0};
    std::vector<boost::signals2::scoped_connection> m_editorConnections;
    std::vector<boost::signals2::scoped_connection> m_implConnections;
};

}  // namespace kel::processing
