#pragma once
// A hosted plug-in that runs in the bridge program: every operation becomes one request of its
// plug-in session. The factory makes it when a module cannot run in this process.
//
// Audio thread: process never throws, allocates per block or waits longer than about one block
// period (kMinProcessWaitMs at least); a block the bridge does not serve in time is silent. When the
// bridge program has ended, every block is silent and the error text says how it ended.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "processing/APluginImpl.h"
#include "processing/interprocess/BridgeSessionManager.h"

namespace kel::processing::interprocess {
class PluginSessionClient;
}
namespace kel::gui::components::interprocess {
class WindowSessionClient;
}

namespace kel::processing {

class BridgedPlugin : public APluginImpl {
public:
    static constexpr std::int64_t kMinProcessWaitMs = 2;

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
    /// Opens the real editor in the bridge (opcode 13), in a window nested in the window session's own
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

    State getState() override;
    void setState(int size, const void* data) override;
    bool isBridged() const override { return true; }
    /// The end text of the bridge, the late-block text, or the base's text, by what the audio thread last saw.
    std::string getErrorText() const override;

    const std::shared_ptr<interprocess::PluginSessionClient>& getSession() const noexcept { return m_session; }
    void onParameterChanged(int index);

private:
    void initParameters();

    std::shared_ptr<interprocess::PluginSessionClient> m_session;
    std::shared_ptr<gui::components::interprocess::WindowSessionClient> m_editorWindow;  // window thread
    std::weak_ptr<vardun::tavik::components::Window> m_editorFrame;                       // window thread
    std::vector<boost::signals2::scoped_connection> m_parameterConnections;  // one per mirrored parameter
    boost::signals2::scoped_connection m_propertyConnection;
    std::vector<std::uint8_t> m_state;  // what the last getState handed out
    // What the audio thread saw last: kWorking, kLate or kEnded (for good). The audio thread only
    // stores this code; the text is made by getErrorText on its caller's thread.
    static constexpr int kWorking = 0, kLate = 1, kEnded = 2;
    std::atomic<int> m_failure{kWorking};
    std::string m_lateText;  // set in the constructor, read-only afterwards
    std::atomic<float> m_sampleRate{0.0f};
    std::atomic<std::int64_t> m_waitMs{kMinProcessWaitMs};  // the last block's wait
};

}  // namespace kel::processing
