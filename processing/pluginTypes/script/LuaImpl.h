#pragma once
// The script plug-in: a Lua script run as a hosted plug-in ("lua.Plugin", or any location whose
// file ends in ".lua"). The hosting node drives it through APluginImpl as it drives a VST plug-in;
// the script describes itself in gpConfig and gpParameterSetup and is called back through lcInit,
// lcSetAudioConfig, lcProcess, lcProcessMidi, lcOnSave and lcOnLoad. It reaches back through its
// object kel.plug (the host functions of LuaImplBase). What the plug-in and the script report goes
// to the plug-in's log (ScriptLog), which its editor shows.
//
// Ownership: the node owns the plug-in; while a state is open, the state's binding of kel.plug holds
// the plug-in too, so the node calls close before it lets it go. Each start makes a new state in a
// pool of its own (vardun::lua::StatePool); all states of a plug-in share one script lock.
//
// Real time: process and processMidi only try the script lock (busy: no block, the zeroed outputs
// stay); inside them the script runs under RealtimeGuard (functions that block or touch files
// raise), a time budget of four block lengths (at least 10 ms), with its pool closed to the system
// (the hand-over thread adds room when a block leaves less than 1 MiB, and closes the files that
// the collector finalised in a block) and its log lines in the log's ring. A failed, skipped or over-budget block stays silent; a failure is logged once,
// clears `valid` and is the node's error text until a reload brings the script back. Besides the
// bound on one call, a script that took longer than the block lasts in 12 of the last 16 blocks
// fails as too slow for real time, unless the host reports an offline render. Other entries
// (start, set-up, state, messages, parameter listeners off the audio thread) have 2 s each. Every
// error line names the script file and the line (only a memory failure has no line).
//
// Threads: process/processMidi on the audio thread; the host functions on the thread that runs the
// script (holding the script lock); everything else on the threads that change, save or edit the
// graph. Lock order: the script lock, then the log's lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "processing/hosting/APluginImpl.h"
#include "processing/pluginTypes/script/IScriptLogView.h"
#include "processing/pluginTypes/script/LuaImplBase.h"
#include "processing/pluginTypes/script/LuaUserData.h"
#include "processing/pluginTypes/script/ScriptContext.h"
#include "processing/pluginTypes/script/ScriptLog.h"
#include "vardun/lua/LuaMap.h"
#include "vardun/lua/LuaState.h"

namespace processing {
class HandOver;
}

namespace vardun::lua {
class StatePool;
}

namespace kel::processing {

class ScriptMidiEvents;

class LuaImpl : public LuaImplBase, public APluginImpl {
public:
    /// Most channels a script may declare each way.
    static constexpr unsigned kMaxChannels = 64;
    /// The most samples fft and getFrequency take inside an audio callback (reserved buffers).
    static constexpr std::size_t kMaxFftSamples = 16384;
    static constexpr std::size_t kMaxFrequencySamples = 4096;
    /// The log editor's size.
    static constexpr int kEditorWidth = 730;
    static constexpr int kEditorHeight = 300;

    /// Splits `location` into the script path (before the first "////") and its arguments, makes
    /// the plug-in and starts the script. Problems of the script never make it fail: they are
    /// logged and leave the plug-in inert.
    static std::shared_ptr<APluginImpl> create(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& location,
                                               ParameterList* parameters);
    /// The key=value pairs after "////", when the whole text has that form; otherwise none.
    static std::map<std::string, std::string> parseArguments(const std::string& text);

    ~LuaImpl() override;

    // --- APluginImpl: set-up ---------------------------------------------------------------------
    /// Calls lcSetAudioConfig with the host's block size and sample rate.
    void setAudioConfig() override;
    void suspend() override {}
    void resume() override { setAudioConfig(); }
    void open() override {}
    /// Releases the state (and with it kel.plug's hold on this plug-in). Lock time-out: the deadlock
    /// exception reaches the caller.
    void close() override;
    int getNumInputs() override { return static_cast<int>(m_numInChannels.load()); }
    int getNumOutputs() override { return static_cast<int>(m_numOutChannels.load()); }

    // --- APluginImpl: editor ---------------------------------------------------------------------
    /// The editor is the log view (ScriptLogViewFactory): there is one once the window layer filed its maker.
    bool hasEditor() override;
    void setEditorWindow(WindowPtr) override {}
    /// A log view of kEditorWidth x kEditorHeight in the window, given every kept line and every new
    /// one; its button reloads the script. "editor size" announces the size. Window thread.
    void openEditor(WindowPtr window) override;
    /// Stops the lines and drops the log view. Window thread.
    void closeEditor(WindowPtr window) override;
    /// The open editor's log view; empty while none is open. Window thread.
    const std::shared_ptr<IScriptLogView>& getEditor() const { return m_editor; }
    void editorIdle() override {}
    /// The script declared itself a script plug-in ("kel_lua_plugin").
    bool isLoaded() override;

    // --- APluginImpl: programs -------------------------------------------------------------------
    int getNumPrograms() override { return 0; }
    std::string getProgramName(int) override { return {}; }
    void setProgram(int) override {}
    int getProgram() override { return 0; }

    // --- APluginImpl: MIDI and audio -------------------------------------------------------------
    bool acceptsMidi() override { return true; }
    /// Calls lcProcessMidi with the events as tables. Audio thread: tries the lock only.
    void processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) noexcept override;
    int getLatency() override { return 0; }
    /// Kind 5, no instrument, name and vendor from gpConfig.
    void fillPluginInfo(::processing::PluginInfo& info) override;
    /// Calls lcProcess with the block's sample count. Audio thread: tries the lock only.
    void process(float** inputs, float** outputs, int count) noexcept override;

    // --- APluginImpl: state ----------------------------------------------------------------------
    /// lcOnSave, then the user data as a text archive. The lock is held for lcOnSave and a copy.
    State getState() override;
    /// The user data from a text archive (or the older multimap form), then lcOnLoad; a text that
    /// reads in neither form leaves the user data as it was.
    void setState(int size, const void* data) override;
    bool isScriptPlugin() const override { return true; }
    /// Runs `text` as Lua code in the plug-in's state; "" back. vardun::lua::ExecutionFailed with
    /// Lua's message when it does not load or run.
    std::string execute(const std::string& text) override;
    /// The "not found" text of a missing script, else the latest failure.
    std::string getErrorText() const override;

    // --- Own -------------------------------------------------------------------------------------
    /// A fresh start of the same script (the editor's reload). Does nothing once a reload found
    /// other channel or parameter counts: the plug-in then stays inert until it is added anew.
    void reload();
    /// A held lock on the script lock (released with the last reference); DeadLockException
    /// "PluginScriptCtrl: deadlock exception" after 30 s.
    std::shared_ptr<void> lockScript();
    ScriptLog& getLog() { return m_log; }
    bool isValid() const noexcept { return (m_flags.load() & kValid) != 0; }
    const std::string& getScriptPath() const { return m_scriptPath; }

    void logInfo(const std::string& text) { m_log.append("[INFO] ", text); }
    void logWarning(const std::string& text) { m_log.append("[WARNING] ", text); }
    void logError(const std::string& text) { m_log.append("[ERROR] ", text); }
    void logTrace(const std::string& text) { m_log.append("[TRACE] ", text); }
    void logTagged(const std::string& tag, const std::string& text) { m_log.append("[" + tag + "] ", text); }
    /// logError, and the plug-in is no longer valid.
    void logFailure(const std::string& text);

    // --- LuaImplBase: the host functions ---------------------------------------------------------
    void log(lua_State* L) override;
    void logWarn(lua_State* L) override;
    void logErr(lua_State* L) override;
    void logTrace(lua_State* L) override;
    void sendMidi(lua_State* L) override;
    Samples getChannel(lua_State* L, int channel) override;
    boost::tuple<Samples, Samples> fft(lua_State* L) override;
    double getFrequency(lua_State* L) override;
    void setChannel(lua_State* L) override;
    double getSamplePos(lua_State* L) override;
    double getBarStartPos(lua_State* L) override;
    double getPpqPos(lua_State* L) override;
    int getTimeSigNumerator(lua_State* L) override;
    int getTimeSigDenominator(lua_State* L) override;
    double getTempo(lua_State* L) override;
    bool transportIsPlaying(lua_State* L) override;
    void setParameterValue(lua_State* L, Text name, float value) override;
    void setParameterDisplay(lua_State* L, Text name, Text display) override;
    float getParameterValue(lua_State* L, Text name) override;
    std::string getParameterDisplay(lua_State* L, Text name) override;
    void addParameterListener(lua_State* L, Text name, Text function) override;
    void removeParameterListener(lua_State* L, Text name, Text function) override;
    Loki::NullType getPersistUserData(lua_State* L, Text key) override;
    void setPersistUserData(lua_State* L) override;

private:
    static constexpr std::uint32_t kProcess = 1, kProcessMidi = 2, kSetAudioConfig = 4, kInit = 8, kOnSave = 16, kOnLoad = 32;
    static constexpr std::uint32_t kValid = 1, kConfigurationChanged = 2;

    /// Per parameter name: the node's parameter, the connection of its changes and the names of
    /// the Lua functions listening to it (called in name order).
    struct ParameterEntry {
        std::string name;
        std::shared_ptr<::processing::parameter::Parameter> parameter;
        boost::signals2::scoped_connection connection;
        std::set<std::string> listeners;
        std::atomic<bool> pending{false};  // a change the audio thread could not deliver
        std::atomic<float> pendingValue{0.0f};
        bool delivering = false;  // a listener of this entry runs: its own changes do not come back
    };

    /// What a reload noted before the new start; the start refuses other counts.
    struct Counts {
        int inputs;
        int outputs;
        int parameters;
    };

    LuaImpl(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& path, ParameterList* parameters);

    void start(const Counts* noted);
    void initLuaState(lua_State* L);
    void exposeArguments(lua_State* L);
    /// What the script API functions of this plug-in's state are bound to: the state, the script
    /// lock, the log as error sink and this plug-in as owner.
    scripts::ScriptContext scriptContext();
    void detectCallbacks(lua_State* L);
    void listCallbacks();
    /// Calls the global `name` without arguments under the 2 s budget; Lua's message on failure.
    std::optional<std::string> callWithoutArguments(lua_State* L, const char* name);
    void callSetUp(lua_State* L, const char* name, std::uint32_t bit);
    void readConfig();
    bool configurationChangedFrom(const Counts& noted, lua_State* L);
    void setupParameters(lua_State* L);
    int countParameterSetup(lua_State* L);
    void releaseState() noexcept;
    void onParameterChanged(ParameterEntry& entry, float value);
    void deliver(lua_State* L, ParameterEntry& entry, float value);
    void deliverPending(lua_State* L);
    /// An audio callback's failure: logged through the ring, outputs silenced by the caller.
    void failRealtime(const char* message) noexcept;
    std::chrono::milliseconds audioBudget(int count) const noexcept;
    /// After a block that ran through: false (the script failed, logged once) when at least
    /// kLateBlocksToSilence of the last kPaceWindow blocks each took longer than the block lasts,
    /// unless the host renders offline. Audio thread, under the script lock.
    bool keepsPace(std::chrono::steady_clock::duration took, int count) noexcept;
    /// Whether the host reports an offline render (audioMasterGetCurrentProcessLevel 4).
    bool hostRendersOffline() const noexcept;
    /// After an audio callback, `lock` (the script lock) held: asks the hand-over thread for pool
    /// room and to close the files the collector met in the callback, as needed; releases `lock`.
    void requestUpkeep(std::unique_lock<vardun::lua::StateMutex>& lock, lua_State* L) noexcept;
    void logFromScript(lua_State* L, const char* prefix);
    bool inAudioCallback(lua_State* L) const noexcept;
    ParameterEntry* findEntry(Text name);
    [[noreturn]] void raiseParameterNotFound(lua_State* L, const Text& name);

    std::map<std::string, std::string> m_arguments;
    ScriptLog m_log;
    /// Hands log lines to the open editor. The log's listener may run on any thread, so it reaches
    /// the view through a plain pointer under a lock, and only the window thread ever owns the view.
    struct EditorRelay {
        std::mutex lock;
        IScriptLogView* view = nullptr;
    };
    std::shared_ptr<EditorRelay> m_editorRelay = std::make_shared<EditorRelay>();
    std::shared_ptr<IScriptLogView> m_editor;  // window thread
    scripts::LuaUserData m_userData;
    std::mutex m_stateTextLock;  // guards m_stateText between two savers
    std::string m_stateText;
    std::map<std::string, ParameterEntry, std::less<>> m_parameterEntries;
    std::shared_ptr<vardun::lua::StateMutex> m_scriptLock;  // guards the state and all the script touches
    std::shared_ptr<lua_State> m_luaState;
    std::mutex m_poolLock;  // guards m_pool and m_queueState between a start and the hand-over thread
    std::shared_ptr<vardun::lua::StatePool> m_pool;
    lua_State* m_queueState = nullptr;  // m_luaState, whose queue of collected files the hand-over thread empties
    vardun::lua::StatePool* m_activePool = nullptr;  // m_pool, read by the holder of the script lock
    std::string m_scriptPath;
    std::string m_scriptFile;  // the file name of m_scriptPath, for error lines
    std::string m_displayName;
    vardun::lua::LuaMap<std::string, std::string> m_config;
    std::atomic<std::uint32_t> m_callbacks{0};
    std::atomic<std::uint32_t> m_flags{0};
    std::atomic<unsigned> m_numInChannels{0};
    std::atomic<unsigned> m_numOutChannels{0};
    std::atomic<float> m_sampleRate{44100.0f};
    // Bit i: the block i blocks ago took longer than its own length. Under the script lock.
    static constexpr int kPaceWindow = 16;
    static constexpr int kLateBlocksToSilence = 12;
    std::uint32_t m_lateBlocks = 0;
    // The block being processed: set only while lcProcess runs.
    int m_blockSamples = 0;
    float** m_blockInputs = nullptr;
    float** m_blockOutputs = nullptr;
    std::shared_ptr<ScriptMidiEvents> m_midiOut;
    std::shared_ptr<vardun::dsp::IMidiEvents> m_midiOutList;  // the same list, as it is sent
    std::vector<float> m_analysisRe;
    std::vector<float> m_analysisIm;
    std::unique_ptr<::processing::HandOver> m_closeRequest;  // closes the files collected in blocks
    std::unique_ptr<::processing::HandOver> m_roomRequest;  // last: ends first
};

}  // namespace kel::processing
