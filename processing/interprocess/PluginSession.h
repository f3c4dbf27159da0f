#pragma once
// The two ends of a plug-in session: PluginSessionClient on the plug-in side (owned by a
// BridgedPlugin) sends one record-A request per plug-in operation; PluginSessionHost in the bridge
// program serves them with the real plug-in held by a BridgePluginDelegate, and asks the plug-in
// side for the host's time through record B.
//
// Audio: inputs travel in the argument area after the frame count, outputs in the result area,
// each channel 16-byte aligned at a padded stride (both ends place them alike, ChannelPlacement).
// Blocks longer than the areas were sized for run as sub-blocks.
//
// The bridge is another process: every number it answers is checked (frames fit, at most kMaxIO
// channels and kMaxParameters parameters, texts read within their fields).

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "processing/hosting/PluginInfo.h"
#include "processing/interprocess/Messages.h"
#include "processing/interprocess/Session.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/com/events/PropertyChanged.h"
#include "vardun/dsp/HostTimeInfo.h"

namespace vardun::dsp {
class IMidiEvents;
}

namespace processing::parameter {
class Parameter;
}

namespace kel::processing {
class IHostInfo;
}

namespace kel::processing::interprocess {

class BridgePluginDelegate;
class BridgeSession;

// The messages of the session, their opcodes and their layouts: Messages.h (PluginOpcode,
// PluginNotice).

/// Where the audio channels of one block lie in an area: 16-byte aligned, at a stride of the
/// frames rounded up to 4 floats.
struct ChannelPlacement {
    static constexpr std::uint32_t kArgumentStart = 4;  // after the frame count
    static constexpr std::uint32_t kResultStart = 0;
    /// Bytes an area needs for `channels` channels of `frames`, alignment slack included.
    static std::uint32_t areaBytes(int channels, int frames) noexcept;
    /// Most frames that `channels` channels can hold in the area from `start` on (multiple of 4).
    static int capacity(std::uint8_t* area, std::uint32_t areaSize, std::uint32_t start, int channels) noexcept;
    /// Fills `pointers` with the channels' places; false (nothing written) when they do not fit.
    static bool place(std::uint8_t* area, std::uint32_t areaSize, std::uint32_t start, int channels, int frames,
                      float** pointers) noexcept;
};

class PluginSessionHost : public Session {
public:
    static constexpr int kMaxIO = 256;
    static constexpr int kUnopenedChannels = 16;
    static constexpr int kTextField = 128;
    static constexpr std::uint32_t kInfoResultBytes = 780;

    /// Creates the session and its region for the delegate's plug-in, gives the delegate the session and
    /// starts the worker.
    /// IllegalArgumentException "NULL Ptr" without a delegate, "BridgeSession illegal audio setup:
    /// sr(R) bs(B)" for a rate not above 0 or a block size of 0, and the session's creation errors.
    static std::shared_ptr<PluginSessionHost> create(const std::shared_ptr<BridgePluginDelegate>& delegate,
                                                     BridgeSession* bridge);
    ~PluginSessionHost() override;

    /// kPluginNoticeEditorSize.
    void notifyEditorSize(int width, int height);
    /// kPluginNoticeTimeInfo: the plug-in side's time information for `flags`.
    vardun::dsp::HostTimeInfo requestTimeInfo(std::int32_t flags);
    /// kPluginNoticeParameter: the plug-in changed parameter `index` itself (its editor, its automation, a
    /// state it took): the value and display text for the plug-in side's mirror.
    void notifyParameter(int index, float value, const std::string& display);
    /// The notices' request data: index, value, a 128-byte display text (kPluginNoticeParameter).
    static constexpr std::uint32_t kNoticeBytes = 8 + kTextField;
    /// kOpUpdateParameter's answer: name, display text and unit (128 bytes each), the value, the flags
    /// (kHiddenFlag, kReadOnlyFlag) and the steps.
    static constexpr std::uint32_t kParameterBytes = 3 * kTextField + 12;
    static constexpr std::int32_t kHiddenFlag = 1, kReadOnlyFlag = 2;
    /// One parameter in kOpSyncParameters' transfer: its value, then its 128-byte display text.
    static constexpr std::uint32_t kSyncedBytes = 4 + kTextField;
    /// kOpSetState's answer: a refusal byte (1: the plug-in refused the state), then its reason.
    static constexpr std::uint32_t kRefusalBytes = 1 + kTextField;

protected:
    void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) override;
    /// Tells the plug-in side of display texts that changed after their value (a plug-in that writes
    /// a value's text off its audio thread): a notice with the value and the text now.
    void onWorkerTick() noexcept override;

private:
    PluginSessionHost(const std::string& name, const std::shared_ptr<BridgePluginDelegate>& delegate,
                      std::uint32_t argumentBytes, std::uint32_t resultBytes);
    void serveProcess(std::uint8_t* arguments, std::uint8_t* results);
    /// Files the editor's region with the bridge session once the delegate made it. Worker.
    void noteEditorRegion();
    /// Listens to the delegate's parameters (filled when the plug-in opened). Worker.
    void watchParameters();

    BridgeSession* m_bridge = nullptr;
    std::shared_ptr<BridgePluginDelegate> m_delegate;
    boost::signals2::scoped_connection m_propertyConnection;
    std::vector<boost::signals2::scoped_connection> m_parameterConnections;  // worker
    std::atomic<int> m_settingIndex{-1};  // the parameter kOpSetParameterValue is setting: not told back
    std::atomic<bool> m_syncing{false};   // kOpSyncParameters reads every parameter: its answer tells them
    std::vector<std::uint32_t> m_toldRevisions;  // worker: each parameter's display revision the plug-in side has
    std::atomic<std::thread::id> m_watchingThread{};  // the worker, which watchParameters ran on
    std::weak_ptr<PluginSessionHost> m_self;
    int m_numInputs = 0;
    int m_numOutputs = 0;
    std::vector<float*> m_inputs;   // reserved for kMaxIO: the block makes no allocation
    std::vector<float*> m_outputs;
    std::shared_ptr<vardun::dsp::IMidiEvents> m_lastEvents;  // the list last handed to the plug-in
};

class PluginSessionClient : public Session,
                            public vardun::com::events::EventSender<vardun::com::events::PropertyChanged> {
public:
    static constexpr int kMaxParameters = 65536;
    /// The bound of a request of the window thread (the editor's): a bridge that does not answer
    /// within it must not freeze the host's interface, and the request may still be served late.
    static constexpr std::int64_t kWindowWaitMs = 300;
    /// The bound of the other requests (but the blocks').
    static constexpr std::int64_t kRequestWaitMs = 30000;

    /// Opens the session `name` made by the bridge and starts the worker.
    static std::shared_ptr<PluginSessionClient> create(const std::string& name);
    ~PluginSessionClient() override;

    void setHostInfo(const std::shared_ptr<IHostInfo>& hostInfo);

    void open();
    void close();
    void resume();
    void suspend();
    int getNumInputs();
    int getNumOutputs();
    int getNumParameters();
    /// Parameter `index` as the bridge has it: what the plug-in says of it (hidden, read-only, steps)
    /// always; its name, texts and value when `everything` (a parameter restored from a state keeps
    /// its own until the state is applied).
    void updateParameter(::processing::parameter::Parameter& parameter, int index, bool everything = true,
                         std::int64_t waitMs = kRequestWaitMs);
    /// Sends the parameter's value and sets the display text the plug-in answers, waiting at most
    /// `waitMs`: NotAnswering when the value was not sent (the record was not had in time, or it
    /// still holds a request the bridge has not answered), TimeOut when it was sent and not answered
    /// in time (the bridge sets it late; its text is not read).
    void setParameterValue(::processing::parameter::Parameter& parameter, int index,
                           std::int64_t waitMs = kRequestWaitMs);
    void fillPluginInfo(::processing::PluginInfo& info);
    std::string getEditorSessionName();
    /// The editor session name the bridge last answered; empty before.
    std::string getKnownEditorSessionName() const;
    /// Asked once and kept. Window thread: waits at most kWindowWaitMs.
    bool hasEditor();
    /// Window thread: each waits at most kWindowWaitMs.
    void openEditor();
    void closeEditor();
    /// The state's bytes, copied: they stay the caller's whatever the bridge sends later.
    std::vector<std::uint8_t> getState();
    /// Hands the state to the plug-in. A plug-in that refuses it raises std::runtime_error with the
    /// plug-in's own reason, as the plug-in does in process.
    void setState(int size, const void* data);
    /// A parameter as the plug-in holds it, read back by syncParameters.
    struct SyncedParameter {
        float value = 0.0f;
        std::string display;
    };
    /// Every parameter's value and display text, read back from the plug-in now (kOpSyncParameters). Notices
    /// of older changes not yet delivered are dropped: this answer is newer.
    std::vector<SyncedParameter> syncParameters();
    bool acceptsMidi();
    /// The bridge's sample rate and block size from now on, applied to the plug-in there; the caller
    /// suspends before and resumes after, as for a plug-in in this process.
    void setAudioConfig(float sampleRate, std::int32_t blockSize);

    /// One block. Audio thread: throws nothing and waits at most `waitMs` per request; false (the
    /// outputs left as they were) when the block could not be served. A request the bridge still owes
    /// an answer (one that timed out) is waited for within the bound before the block's arguments are
    /// written: the bridge may not have read its own yet. It also notes how the host
    /// schedules its audio thread, which the worker hands on to the bridge (kOpSetScheduling).
    bool process(float** inputs, float** outputs, int frames, std::int64_t waitMs) noexcept;

    /// The number of outputs last answered; -1 before.
    int getKnownOutputs() const noexcept { return m_numOutputs.load(); }
    int getKnownInputs() const noexcept { return m_numInputs.load(); }

    /// The block's MIDI events (kOpProcessMidi), in the argument area: a count, then per event its
    /// length, its delta frames and its bytes; events past the area's end are dropped. Nothing is
    /// sent for an empty list. Audio thread: like process.
    bool processMidi(const vardun::dsp::IMidiEvents& events, std::int64_t waitMs) noexcept;

    /// A block played silent because the bridge did not answer it in time (or has ended). Audio
    /// thread: it only counts; the worker writes one line naming `label` when the node falls silent,
    /// and the process's summary (SilentBlockLog) counts the blocks.
    void noteLostBlock() noexcept { m_lostBlocks.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t getLostBlocks() const noexcept { return m_lostBlocks.load(std::memory_order_relaxed); }
    /// What the log lines call the plug-in (its location).
    void setLabel(const std::string& label);
    std::string getLabel() const;

    /// Hears the bridged plug-in's own parameter changes (kPluginNoticeParameter) on the window thread,
    /// the latest value of each parameter once (changes that come faster than the window thread
    /// takes them are folded). Any thread; the listener is called on the window thread.
    using ParameterListener = std::function<void(int index, float value, const std::string& display)>;
    void setParameterListener(ParameterListener listener);

    /// Fired (no values) when the plug-in's state as its node shows it may have changed: its bridge
    /// ended, stopped answering its blocks or answers them again. On the thread that saw it (the
    /// bridge's reaper, the session's worker), never the audio thread.
    static constexpr const char* kStatusEvent = "bridge status";
    /// Fired (no values) on the session's worker once the bridge answers again after
    /// tellWhenAnswering: its outgoing record no longer holds a request it has not answered. Not
    /// fired once the bridge has ended.
    static constexpr const char* kAnsweringEvent = "bridge answering";
    /// Asks for one kAnsweringEvent (work that waits for the bridge: a value not sent, a text not
    /// answered in time). Any thread but the audio thread.
    void tellWhenAnswering() noexcept { m_tellAnswering.store(true, std::memory_order_release); }

    /// Why the session ended for good ("bridge program ended: signal 11"); empty while it works.
    std::string getEndText() const;
    /// The bridge process ended: every request fails at once from now on, the editor's window
    /// session's too.
    void markBridgeEnded(const std::string& text) noexcept;
    /// The editor's window session (held weakly) ends with the bridge, at once when it has ended.
    void tieEditorSession(const std::shared_ptr<Session>& editor);

    /// The plain request of the table: no arguments, no results; TimeOut after 30 s (or `waitMs`).
    void simpleRequest(std::int32_t opcode);
    void simpleRequest(std::int32_t opcode, std::int64_t waitMs);

protected:
    void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) override;
    void onWorkerTick() noexcept override;

private:
    explicit PluginSessionClient(const std::string& name);
    /// Fires kStatusEvent. Any thread but the audio thread.
    void tellStatus() noexcept;
    /// kOpSetScheduling with the audio thread's scheduling when it changed since it was told. Worker.
    void tellScheduling() noexcept;
    std::int32_t readCount(std::int32_t opcode, int limit);

    std::atomic<int> m_numInputs{-1};
    std::atomic<int> m_numOutputs{-1};
    std::atomic<int> m_hasEditor{-1};  // the bridge's answer once asked: 0 or 1
    // The host's audio thread as the scheduler sees it (policy and priority, -1: not seen yet), noted
    // every kSchedulingLook blocks; the worker tells the bridge when it differs from what it told.
    static constexpr unsigned kSchedulingLook = 64;
    std::atomic<int> m_audioPolicy{-1};
    std::atomic<int> m_audioPriority{0};
    unsigned m_blocksSinceLook = kSchedulingLook;  // audio thread only
    int m_toldPolicy = -1, m_toldPriority = 0;      // worker only
    mutable std::mutex m_mutex;  // guards m_hostInfo, m_endText, m_editorSessionName, m_editorSession and m_label
    std::shared_ptr<IHostInfo> m_hostInfo;
    std::string m_endText;
    std::string m_label;
    std::atomic<std::uint64_t> m_lostBlocks{0};
    std::atomic<bool> m_tellAnswering{false};  // a kAnsweringEvent is owed
    struct Notice {
        float value;
        std::string display;
    };
    std::mutex m_noticeMutex;  // guards the three below: the worker adds, the window thread takes
    std::map<int, Notice> m_notices;
    bool m_noticesPosted = false;
    ParameterListener m_parameterListener;
    std::uint64_t m_loggedLostBlocks = 0;  // worker only: the lost blocks counted in the summary
    std::uint64_t m_summaryPeriod = 0;     // worker only: the summary this node was last counted in
    bool m_toldSilent = false;             // worker only: the node's silence was told (log, text)
    std::string m_editorSessionName;
    std::weak_ptr<Session> m_editorSession;
    std::weak_ptr<PluginSessionClient> m_self;
};

}  // namespace kel::processing::interprocess
