#pragma once
// A hosted plug-in that runs in the bridge program: every operation becomes one request of its
// plug-in session. The factory makes it when a module cannot run in this process.
//
// Audio thread: process never throws and allocates nothing. A block takes as long as the bridge
// needs, as it would in process, up to kProcessWaitMs (kOfflineProcessWaitMs while the host reports
// an offline render): a slow block is late, never silent. Only a bridge past that bound is taken
// as stuck: that block is silent and counted, and while the stuck block is still out every further
// block is silent at once (counted too), so the host goes on; the first block after the bridge has
// answered waits again. When the bridge program has ended, every block is silent and the error text
// says how it ended.
//
// A parameter changed on the audio thread (the host's automation, a parameter connection) is not
// sent from there: a request waits for the bridge and the display text it answers is a string. The
// audio thread marks the parameter in storage reserved at open and hands the sending over
// (processing::HandOver); the hand-over thread sends each marked parameter's current value once and
// sets the text the bridge answers for it. The window thread (a thread in a unit of UI work, which
// holds the UI lock) hands its changes over the same way, so that a knob never waits for a bridge
// whose plug-in hangs. The hand-over thread serves every owner of the process: it waits for the
// bridge at most kProcessWaitMs per parameter. A value the bridge could not take then (it still
// owes an earlier answer) stays marked, and a value it took late owes its text; both are served once
// the session tells that the bridge answers again (kAnsweringEvent). A state taken, set or read back
// sends the marked values first, after any sending under way.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "platform/vst2/Vst2.h"
#include "processing/base/HandOver.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "vardun/com/threads/CallGate.h"

namespace kel::processing::interprocess {
class PluginSessionClient;
}
namespace kel::gui::components::interprocess {
class WindowSessionClient;
}

namespace kel::processing {

class BridgedPlugin : public APluginImpl {
public:
    /// How long a block waits for the bridge; while the host reports an offline render
    /// (audioMasterGetCurrentProcessLevel 4), as long as any request of the session may take.
    static constexpr std::int64_t kProcessWaitMs = 1000;
    static constexpr std::int64_t kOfflineProcessWaitMs = 30000;

    /// Asks the bridge of that kind (started when none runs) for a plug-in session of `location`.
    BridgedPlugin(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& location, ParameterList* parameters,
                  interprocess::BridgeKind kind = interprocess::BridgeKind::kNative);
    ~BridgedPlugin() override;

    void setAudioConfig() override;
    void suspend() override;
    void resume() override;
    void open() override;
    void close() override;
    int getNumInputs() override;
    int getNumOutputs() override;

    bool hasEditor() override;
    void setEditorWindow(WindowPtr) override {}
    /// Opens the real editor in the bridge (kOpOpenEditor), in a window nested in the window session's own
    /// frame; `window` is the window made over getEditorWindow() (IllegalStateException for any
    /// other). The editor's sizes come back as "editor size" and resize the frame. Window thread.
    void openEditor(WindowPtr window) override;
    void closeEditor(WindowPtr window) override;
    /// The editor's window session client (made on the first call) with its own local frame.
    std::shared_ptr<vardun::tavik::components::AWindowImpl> getEditorWindow() override;
    void editorIdle() override {}
    bool isLoaded() override { return false; }

    int getNumPrograms() override { return 0; }
    std::string getProgramName(int) override { return {}; }
    void setProgram(int) override {}
    int getProgram() override { return 0; }

    bool acceptsMidi() override;
    /// Audio thread: waits like process; events of a block the bridge does not take are lost.
    void processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) noexcept override;
    int getLatency() override { return 0; }
    void fillPluginInfo(::processing::PluginInfo& info) override;
    void process(float** inputs, float** outputs, int count) noexcept override;

    /// Both wait, within the state's bound, for the late answer to a request that another thread gave
    /// up on sooner; a bridge that already kept a wait this long, or a stopped one, fails them at once.
    State getState() override;
    /// A state the plug-in refuses raises std::runtime_error with the plug-in's reason.
    void setState(int size, const void* data) override;
    /// Every parameter's value and text as the plug-in in the bridge holds it (one request).
    void syncParameters() override;
    bool isBridged() const override { return true; }
    /// The end text of the bridge (also before a block saw it), the late-block text, or the base's text.
    std::string getErrorText() const override;
    /// Blocks played silent because the bridge did not answer them within the bound. Any thread.
    std::uint64_t getLostBlocks() const noexcept;

    const std::shared_ptr<interprocess::PluginSessionClient>& getSession() const noexcept { return m_session; }
    void onParameterChanged(int index);

private:
    void initParameters();
    /// A read-only parameter takes the bridged plug-in's value again, waiting at most `waitMs`; the
    /// bridge is told nothing. Throws the session's failures.
    void restoreReadOnly(int index, std::int64_t waitMs);
    /// Sends the parameters marked by the audio or window thread, and reads the texts owed for values
    /// the bridge took late. Hand-over thread (`handOver`: each request waits kProcessWaitMs at most,
    /// and a sending under way on another thread is left to finish these too) or a thread that
    /// takes or sets the state (each request waits its usual bound, after a sending under way).
    void sendMarkedParameters(bool handOver);
    /// What the host says of its processing (audioMasterGetCurrentProcessLevel); 0 without a host.
    /// Audio thread: a host call that allocates nothing on our side.
    std::int32_t hostProcessLevel() const noexcept;
    /// The bound of this block's wait.
    std::int64_t blockWaitMs() const noexcept;
    /// A block not served: silent outputs, counted, the failure noted. Audio thread.
    void silenceBlock(float** outputs, int count) noexcept;

    std::shared_ptr<interprocess::PluginSessionClient> m_session;
    std::shared_ptr<gui::components::interprocess::WindowSessionClient> m_editorWindow;  // window thread
    std::weak_ptr<vardun::tavik::components::Window> m_editorFrame;                       // window thread
    std::vector<boost::signals2::scoped_connection> m_parameterConnections;  // one per mirrored parameter
    boost::signals2::scoped_connection m_propertyConnection;
    // The session's notices come on its threads: one already under way when the node goes is waited
    // for (bounded) before the node is taken apart.
    vardun::com::CallGate m_noticeGate;
    std::vector<std::uint8_t> m_state;  // what the last getState handed out
    // What the audio thread saw last: kWorking, kLate (a block is out past its bound) or kEnded (for
    // good). The audio thread only stores this code; the text is made by getErrorText.
    static constexpr int kWorking = 0, kLate = 1, kEnded = 2;
    std::atomic<int> m_failure{kWorking};
    // The real host's callback and the effect it knows, taken at construction (null in the bridge
    // program and for tools without a host): asked for the process level once per block.
    platform::vst2::HostCallback m_hostCallback = nullptr;
    platform::vst2::AEffect* m_hostEffect = nullptr;
    std::atomic<std::int64_t> m_waitMs{kProcessWaitMs};  // the last block's bound
    // The parameter the bridge's notice (window thread) or a read-back (the saving thread) is
    // setting: not sent back. One each, so that the two never clear each other's.
    std::atomic<int> m_automating{-1};
    std::atomic<int> m_syncing{-1};
    // One mark per parameter, made at the first open with parameters and never moved (the audio thread
    // reads it without a lock); parameters a later open adds past it are sent where they change.
    std::unique_ptr<std::atomic<bool>[]> m_marks;
    std::unique_ptr<std::atomic<bool>[]> m_owedTexts;  // beside the marks: a value sent and answered late
    std::atomic<int> m_markCount{0};
    std::mutex m_sendMutex;  // one sending of the marks at a time (hand-over thread, state threads)
    std::atomic<bool> m_sendSkipped{false};  // the hand-over found a sending under way and left its marks
    std::unique_ptr<::processing::HandOver> m_sender;  // ended first in the destructor
};

}  // namespace kel::processing
