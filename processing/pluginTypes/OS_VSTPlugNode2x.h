#pragma once
// The module part of a hosted VST 2 plug-in: loads a module with dlopen, calls its entry
// (VSTPluginMain, else main) with the process-wide host callback and keeps the effect record it
// returns. Base of the VST 2 implementation and of the older VST 2 node.
//
// While a module's entry runs, the loader publishes the shell id being loaded and the real host's
// callback and effect (the loading pass-through), so that requests a module makes from inside its
// entry (before its effect is known) can be answered: audioMasterCurrentId with the shell id, the
// rest by the real host. Loads are serialised by one process-wide lock (1 s wait); the pass-through
// applies only to calls from the loading thread, so another plug-in's requests on other threads
// keep their own route while a module loads.
//
// Threads: load and unload on the thread that creates, restores or probes a plug-in.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vst2/Vst2.h"

namespace vardun::dsp {
class IMidiEvents;
class VstMidiEventAdapter;
}  // namespace vardun::dsp

namespace kel::processing {
class IHostInfo;
}

namespace processing {

namespace parameter {
class Parameter;
}

class OS_VSTPlugNode2x {
public:
    /// The stand-in record of a plug-in that did not load: magic set, a dispatcher answering 0,
    /// process functions that do nothing, every count 0. Calls through it are harmless.
    static platform::vst2::AEffect* emptyEffect() noexcept;

    /// What the host callback reads while a module's entry runs on the calling thread.
    struct PassThrough {
        bool active = false;                        ///< a load runs on the calling thread
        std::int32_t shellId = 0;                   ///< the shell id being loaded (0: none or not decimal)
        platform::vst2::HostCallback host = nullptr;  ///< the real host's callback, or none
        platform::vst2::AEffect* outer = nullptr;     ///< the effect the real host knows, or none
    };
    /// The pass-through as the calling thread sees it.
    static PassThrough passThrough() noexcept;
    /// Clears (false) and restores (true) the calling thread's pass-through around a call into the
    /// real host, so that requests arriving while the host answers take the normal route.
    static void suspendPassThrough(bool suspended) noexcept;

    explicit OS_VSTPlugNode2x(std::string location);
    OS_VSTPlugNode2x(const OS_VSTPlugNode2x&) = delete;
    OS_VSTPlugNode2x& operator=(const OS_VSTPlugNode2x&) = delete;
    ~OS_VSTPlugNode2x() = default;

    /// Loads the module of the location (path, optionally "@" shell id). True when an effect was
    /// created; otherwise the effect is the empty effect and the module released. Throws
    /// kel::processing::PluginArchitectureMissmatch for a module of another processor and
    /// com::qebError::DeadlockException when another load holds the loader lock for 1 s.
    bool load(platform::vst2::HostCallback realHost, platform::vst2::AEffect* outerEffect);
    /// Releases the module; false when that failed. Nothing to do (true) without a module.
    bool unload();

    platform::vst2::AEffect* getEffect() const noexcept { return m_effect; }
    bool hasModule() const noexcept { return m_module != nullptr; }
    const std::string& getModuleLocation() const noexcept { return m_location; }
    void setModuleLocation(std::string location) { m_location = std::move(location); }
    const std::string& getShellId() const noexcept { return m_shellId; }
    /// After a failed load: whether the module was a VST 3 module (GetPluginFactory, no VST 2 entry).
    bool isVst3Module() const noexcept { return m_isVst3Module; }

protected:
    // ---- Talking to the effect (what both VST 2 hosts do alike) --------------------------------
    // The plug-in's answers are outside input: texts are read into zeroed buffers one byte longer
    // than the plug-in is told, lists are bounded.

    platform::vst2::VstIntPtr dispatch(platform::vst2::VstInt32 opcode, platform::vst2::VstInt32 index = 0,
                                       platform::vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) const;
    /// The dispatcher's text answer from a zeroed buffer of `size` bytes, up to the first zero.
    std::string dispatchText(platform::vst2::VstInt32 opcode, platform::vst2::VstInt32 index, std::size_t size) const;
    /// For a shell module opened without an id, its plug-ins as (id in decimal, name), nameless
    /// ones left out (at most 4096 asked); empty for any other module.
    std::vector<std::pair<std::string, std::string>> listShellPlugins() const;
    /// Every program's name ("Init " and the index for a nameless one); the fallback for a plug-in
    /// without indexed names selects each program in turn.
    std::vector<std::string> readProgramNames() const;
    /// Sends a node parameter's value to the plug-in unless the plug-in already holds it: plug-ins
    /// recompute their coefficients on every set, and a restored node would otherwise not sound as
    /// the plug-in does alone.
    void sendParameterValue(int index, float value) const;
    /// The parameter's name, unit label and display text as the plug-in gives them for `index`.
    void readParameterTexts(parameter::Parameter& parameter, int index) const;
    /// One block through processReplacing, or the accumulating process of an older plug-in.
    void processBlock(float** inputs, float** outputs, int count) const noexcept;

    /// The host's sample rate and block size, told to the plug-in.
    void applyAudioSetup(kel::processing::IHostInfo& host) const;
    /// effMainsChanged: the plug-in is switched on (resumed) or off (suspended).
    void setMains(bool on) const;
    /// What the plug-in holds for `index`, within 0..1 (the range of every VST 2 parameter); 0 for
    /// a value that is not a number.
    float heldValue(int index) const;
    /// `value` within 0..1, the range of every VST 2 parameter; 0 for a value that is not a number.
    static float withinRange(float value);
    /// A node parameter for plug-in parameter `index`: any value may pass (a plug-in's word on its
    /// range is not taken), starting at `value`, with the plug-in's texts.
    std::shared_ptr<parameter::Parameter> makeParameter(int index, float value) const;
    /// The plug-in is an instrument or says it can receive MIDI events.
    bool readAcceptsMidi() const;
    /// An adapter with room reserved for the MIDI of a block, so that the audio thread does not
    /// allocate to hand it over.
    static std::shared_ptr<vardun::dsp::VstMidiEventAdapter> makeMidiAdapter();
    /// Hands `events` to the plug-in through `adapter`. Throws where the events do not fit.
    void sendMidi(vardun::dsp::VstMidiEventAdapter& adapter, const std::shared_ptr<vardun::dsp::IMidiEvents>& events) const;
    /// The plug-in's chunk as it answers effGetChunk: its data and size, or none for a size that is
    /// not positive, too large for an int, or without data (outside input).
    std::optional<std::pair<void*, int>> readChunk() const;

    // ---- Programs (names read at open into m_programNames) --------------------------------------
    int programCount() const;
    /// The name read for program `index`; empty outside the programs.
    std::string programName(int index) const;
    /// The plug-in's current program, -1 for a plug-in without programs.
    int currentProgram() const;
    /// Selects program `index`; false (nothing sent) outside the programs.
    bool selectProgram(int index) const;

    // ---- Editor ------------------------------------------------------------------------------
    bool effectHasEditor() const;
    /// The size the editor asks for (effEditGetRect), none where it gives no rectangle.
    std::optional<std::pair<int, int>> editorRect() const;
    /// Opens (true) or closes (false) the plug-in's editor in the native window `handle`.
    void showEditorIn(void* handle, bool open) const;

    void* m_module = nullptr;
    std::string m_location;
    std::string m_shellId;
    platform::vst2::AEffect* m_effect;
    bool m_isVst3Module = false;
    std::vector<std::string> m_programNames;

private:
    void loadModule(const std::string& path);
};

/// The host callback every VST 2 module is given (defined with the VST 2 implementation).
platform::vst2::VstIntPtr vst2HostCallback(platform::vst2::AEffect* effect, platform::vst2::VstInt32 opcode,
                                           platform::vst2::VstInt32 index, platform::vst2::VstIntPtr value, void* ptr,
                                           float opt);

}  // namespace processing
