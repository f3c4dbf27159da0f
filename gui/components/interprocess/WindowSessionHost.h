#pragma once
// The bridge's end of a window session: the bridged plug-in's editor lives in a window of the bridge
// program that is nested in the plug-in side's editor frame (whose X11 id opcode 0 brings), so the
// frame's window manager places it and the bridge draws and takes input in it. Geometry and title
// belong to the frame on the plug-in side; sizes reach the nested window through opcode 6.
//
// The nested window is a plug-in editor window (KelPluginEditor) and the editor is opened, idled and
// closed by its controller (KelPluginEditorCtrl) over the real plug-in, as in the plug-in's own
// process: one idle path, the controller's 10 ms timer while the editor is open.
//
// It is the bridge's IEditorWindowSession: made through the maker it registers at start-up.
//
// Threads: the session's worker serves the requests by handing each to the bridge's window thread
// (BridgeWindowThread, bounded); the window, the editor calls and the editor's idle run there only.
// What the window thread works on is held in a shared state, so that a hand-over that outlives its
// wait touches nothing that is gone.

#include <functional>
#include <memory>
#include <string>

#include "processing/interprocess/IEditorWindowSession.h"
#include "processing/interprocess/Session.h"

namespace kel::processing {
class APluginImpl;
}

namespace kel::gui::components::interprocess {

class WindowSessionHost : public kel::processing::interprocess::Session,
                          public kel::processing::interprocess::IEditorWindowSession {
public:
    static constexpr std::uint32_t kAreaBytes = 128;

    /// Makes the session "ws-…" with four 128-byte areas and starts its worker. The editor is that
    /// of `plugin` (not owned); `sized` hears of a size that the plug-in gave the window itself while
    /// opening its editor (window thread).
    static std::shared_ptr<WindowSessionHost> create(const std::weak_ptr<kel::processing::APluginImpl>& plugin,
                                                     SizeListener sized = {});
    /// Closes the editor and drops the window (on the window thread, bounded).
    ~WindowSessionHost() override;

    /// Opens the plug-in's editor in the nested window; its idle calls run while it is open. IllegalStateException
    /// when the plug-in side has not given its frame yet, or without a display.
    void openEditor() override;
    /// Closes the plug-in's editor; the nested window stays.
    void closeEditor() override;
    /// The plug-in's editor size: the nested window takes it (the frame follows on the plug-in side).
    void setEditorSize(int width, int height) override;
    const std::string& getName() const noexcept override { return Session::getName(); }

protected:
    void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) override;

private:
    struct State;
    explicit WindowSessionHost(const std::weak_ptr<kel::processing::APluginImpl>& plugin);

    std::shared_ptr<State> m_state;
};

}  // namespace kel::gui::components::interprocess
