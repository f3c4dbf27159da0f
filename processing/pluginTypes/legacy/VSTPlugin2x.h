#pragma once
// The older graph node that hosts one VST 2 plug-in directly (no format implementation in between):
// it loads the module, talks to the AEffect record and keeps parameters, programs, editor and the
// state chunk itself. It serves stored states that hold it ("legacy.VST2xPlugin" in current states,
// a fixed class number in the oldest ones); nothing converts it into a current node.
//
// Its plug-in's host calls reach it through the process-wide VST 2 host callback, which finds the
// node in the older nodes' table (answerHostCall).
//
// Threads: process and processMidi on the audio thread; the editor on the window thread; the rest
// on the thread that changes, saves or restores the graph. The node lock is taken while a state is
// read (1 s wait) and only tried by the plug-in's automation.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/serialization/version.hpp>

#include "com/Serializable.h"
#include "processing/hosting/HostedChannels.h"
#include "processing/pluginTypes/OS_VSTPlugNode2x.h"
#include "processing/pluginTypes/legacy/Plugin.h"

namespace vardun::dsp {
class VstMidiEventAdapter;
}

namespace processing {

class VSTPlugin : public OS_VSTPlugNode2x, public Plugin, public com::Serializable {
public:
    using ParameterList = std::vector<std::shared_ptr<parameter::Parameter>>;

    /// Loads and opens the plug-in at `location`. A shell module opened without an id throws
    /// ShellPluginException; a module that does not load leaves a node with the empty effect and
    /// the status text "could not load " + location.
    VSTPlugin(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, const std::string& location);
    ~VSTPlugin() override;

    /// The part of the host callback that answers an older node's plug-in: true (with `answer`)
    /// when `effect` belongs to one. Any thread; never blocks on the table.
    static bool answerHostCall(platform::vst2::AEffect* effect, platform::vst2::VstInt32 opcode,
                               platform::vst2::VstInt32 index, platform::vst2::VstIntPtr value, void* ptr, float opt,
                               platform::vst2::VstIntPtr& answer);

    // --- ProcessAdapter --------------------------------------------------------------------------
    void hostSettingsChanged() override;
    /// Reads the plug-in's initialDelay and keeps it as the latency.
    int processDelay() const override;
    void process(int n) override;

    // --- Plugin ----------------------------------------------------------------------------------
    bool isLoaded() const override { return m_effect != emptyEffect(); }
    bool acceptsMidi() const override;
    virtual void parameterChanged(void* sender, float value);

    // --- IPlugin ---------------------------------------------------------------------------------
    bool hasEditor() const override;
    void setEditorWindow(WindowPtr) override {}
    void openEditor(WindowPtr window) override;
    void closeEditor(WindowPtr window) override;
    void editorIdle() override;
    int getNumPrograms() const override;
    std::string getProgramName(int index) const override;
    void setProgram(int index) override;
    int getProgram() const override;
    /// Empty for a plug-in without chunks; else an archive of the unique id text, the size and the chunk.
    std::string getStateText() const override;
    /// Throws std::runtime_error "preset data dosen't match to plugin" for another plug-in's text.
    void setStateText(const std::string& text) override;

    // --- HasParameter, MIDI ----------------------------------------------------------------------
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return static_cast<int>(m_parameters.size()); }
    void handleMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) override;

    bool isOutputStopped() const noexcept { return m_outputStopped; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    VSTPlugin();  // archives

    void loadModuleOf(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    void listShellOrThrow();
    void addNodes();
    void initialise();
    void allocateBuffers();
    void applyChunk(const std::vector<char>& chunk);
    platform::vst2::VstIntPtr answer(platform::vst2::VstInt32 opcode, platform::vst2::VstInt32 index,
                                     platform::vst2::VstIntPtr value, void* ptr, float opt);
    void warnIOChanged();

    mutable std::atomic<int> m_latency{0};
    std::shared_ptr<vardun::dsp::VstMidiEventAdapter> m_eventAdapter;
    std::timed_mutex m_nodeLock;
    bool m_outputStopped = false;
    ParameterList m_parameters;
    int m_blockSize = 0;
    HostedChannels m_channels;  // output blocks, silence, the pointers handed over
    bool m_acceptsMidiEvent = false;
    std::atomic<int> m_automationGuard{-1};
    std::vector<boost::signals2::scoped_connection> m_parameterConnections;
};

}  // namespace processing
