#pragma once
// The contract of every format implementation of a hosted plug-in (VST 2, VST 3, script, bridged):
// the hosted plug-in node (kel::processing::Plugin) drives the plug-in only through this class. The
// plug-in factory (processing/pluginTypes/PluginFactory) makes implementations.
//
// Ownership: the node owns its implementation (shared pointer) and its parameter vector; the
// implementation fills that vector (one parameter per plug-in parameter, the index is the
// plug-in's own parameter index) and keeps it in step, but never owns it.
//
// Threads: process and processMidi run on the audio thread and must neither throw, allocate nor
// wait; open, close, setAudioConfig, suspend, resume, getState and setState on the thread that
// changes or saves the graph; the editor operations on the window thread. Events may be sent from
// any of them: "process delay" (pair of int, old and new latency), "editor size" (pair of
// std::pair<int, int>, old and new width/height), "status message" (pair of std::string, old and
// new status text, sent from the thread that learnt of a failure the audio thread met, never from
// the audio thread) and
// the MIDI output event.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "processing/hosting/PluginInfo.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/com/events/PropertyChanged.h"

namespace processing::parameter {
class Parameter;
}

namespace vardun::dsp {
class IMidiEvents;
}

namespace vardun::tavik::components {
class AWindowImpl;
class Window;
}  // namespace vardun::tavik::components

namespace kel::processing {

class IHostInfo;

class APluginImpl : public vardun::com::events::EventSender<vardun::com::events::PropertyChanged>,
                    public vardun::com::events::EventSender<std::shared_ptr<vardun::dsp::IMidiEvents>> {
public:
    using ParameterList = std::vector<std::shared_ptr<::processing::parameter::Parameter>>;
    using WindowPtr = std::shared_ptr<vardun::tavik::components::Window>;
    using PropertySender = vardun::com::events::EventSender<vardun::com::events::PropertyChanged>;
    using MidiSender = vardun::com::events::EventSender<std::shared_ptr<vardun::dsp::IMidiEvents>>;
    using MidiListener = MidiSender::Listener;

    /// A plug-in's whole state: `size` bytes at `data`, valid until the next getState of the same
    /// implementation. Size 0 means no state.
    struct State {
        int size = 0;
        const void* data = nullptr;
    };

    /// `parameters` is the owning node's vector (may be null for a short look at a plug-in).
    APluginImpl(const std::shared_ptr<IHostInfo>& hostInfo, std::string location, ParameterList* parameters);

    // --- Set-up (the graph-changing thread) -----------------------------------------------------
    /// Applies the host's current sample rate and block size. A caller that suspends before and
    /// resumes after gets one deactivation and one activation of the plug-in, never two in a row.
    virtual void setAudioConfig() = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    /// Creates and initialises the plug-in. A module holding several plug-ins, opened without
    /// naming one, throws processing::ShellPluginException with the choices.
    virtual void open() = 0;
    /// Ends and releases the plug-in and its module; also called after a failed open.
    virtual void close() = 0;
    virtual int getNumInputs() = 0;
    /// 1 means mono: the node copies the channel to both sides of its one output pair.
    virtual int getNumOutputs() = 0;

    // --- Editor (window thread) ----------------------------------------------------------------
    virtual bool hasEditor() = 0;
    /// Kept for the node's interface; implementations ignore it.
    virtual void setEditorWindow(WindowPtr window) = 0;
    /// Opens the plug-in's editor inside the window; the size comes back as "editor size".
    virtual void openEditor(WindowPtr window) = 0;
    virtual void closeEditor(WindowPtr window) = 0;
    virtual void editorIdle() = 0;

    /// The plug-in is really there (a module with a valid effect, a loaded script...).
    virtual bool isLoaded() = 0;

    // --- Programs ------------------------------------------------------------------------------
    virtual int getNumPrograms() = 0;
    /// Empty for an index without a program.
    virtual std::string getProgramName(int index) = 0;
    /// Nothing for an index without a program.
    virtual void setProgram(int index) = 0;
    /// -1 when the plug-in has no programs.
    virtual int getProgram() = 0;

    // --- MIDI and audio ------------------------------------------------------------------------
    virtual bool acceptsMidi() = 0;
    /// Events for the coming block. Audio thread.
    virtual void processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) noexcept = 0;
    /// Processing delay in samples.
    virtual int getLatency() = 0;

    /// A record with the defaults, filled by fillPluginInfo.
    virtual ::processing::PluginInfo getPluginInfo();
    /// Writes name, vendor, uidX, plugin_type and is_synth; leaves the other fields alone.
    virtual void fillPluginInfo(::processing::PluginInfo& info) = 0;
    /// One block: two pointers per input pair and per output pair, each `count` floats; the
    /// outputs arrive zeroed. Audio thread.
    virtual void process(float** inputs, float** outputs, int count) noexcept = 0;

    virtual ~APluginImpl();

    // --- State (the graph-changing or saving thread) -------------------------------------------
    virtual State getState() = 0;
    /// Restores what getState gave; size 0 (no data) when the stored state was empty.
    virtual void setState(int size, const void* data) = 0;
    /// Reads every parameter's value and display text back from the plug-in, so that what is saved
    /// is what the plug-in holds (a plug-in's own word on a change can be wrong). Nothing here.
    /// The saving thread, before the parameters are saved.
    virtual void syncParameters() {}
    /// setState with the text's bytes.
    virtual void setStateText(const std::string& text);
    /// getState's bytes as a text (zero bytes included).
    virtual std::string getStateText();

    // --- Kind ----------------------------------------------------------------------------------
    virtual bool isBridged() const { return false; }
    virtual bool isScriptPlugin() const { return false; }
    /// The native window of an editor the implementation shows itself (bridged plug-ins); empty.
    virtual std::shared_ptr<vardun::tavik::components::AWindowImpl> getEditorWindow();

    /// Listeners of the plug-in's MIDI output; they run on the thread that sends (often the audio
    /// thread) and must use the list during the call.
    virtual boost::signals2::connection addMidiListener(MidiListener listener);
    virtual boost::signals2::connection addTrackedMidiListener(MidiListener listener, const std::weak_ptr<void>& tracked);
    /// A statement for implementations that take one (script plug-ins); "" here.
    virtual std::string execute(const std::string& text);

    // --- Data of every implementation ----------------------------------------------------------
    const std::string& getLocation() const noexcept { return m_location; }
    /// The status text the node reports; empty while the plug-in works. An implementation whose
    /// audio thread learns of a failure overrides it, so that the text is made on the reader's thread.
    virtual std::string getErrorText() const { return m_errorText; }
    void setErrorText(std::string text) { m_errorText = std::move(text); }
    /// The event of a changed status text (see getErrorText), as processors name it.
    static constexpr const char* kStatusMessage = "status message";
    /// Connects to the property changes ("process delay", "editor size", "status message").
    boost::signals2::connection addPropertyListener(PropertySender::Listener listener)
    {
        return PropertySender::addEventListener(std::move(listener));
    }

protected:
    /// The host information; empty once it is gone.
    std::shared_ptr<IHostInfo> getHostInfo() const { return m_hostInfo.lock(); }
    /// The host information, or IllegalStateException "Hostinfo == NULL" naming `file`/`line`.
    std::shared_ptr<IHostInfo> requireHostInfo(const char* file, int line) const;
    /// The node's parameter vector; null for a short look.
    ParameterList* getParameters() const noexcept { return m_parameters; }

    template <class T>
    void firePropertyChanged(const std::string& name, const T& oldValue, const T& newValue)
    {
        PropertySender::fireEvent(static_cast<void*>(this), vardun::com::events::PropertyChanged(name, oldValue, newValue));
    }
    void fireMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) { MidiSender::fireEvent(static_cast<void*>(this), events); }

private:
    std::weak_ptr<IHostInfo> m_hostInfo;
    ParameterList* m_parameters;
    std::string m_location;
    std::string m_errorText;
};

/// requireHostInfo at the caller's source and line.
#define KEL_REQUIRE_HOST_INFO() requireHostInfo(__FILE__, __LINE__)

}  // namespace kel::processing
