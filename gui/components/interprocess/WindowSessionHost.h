#pragma once
// The bridge's end of a window session: the bridged plug-in's editor lives in a window of the bridge
// program that is nested in the plug-in side's editor frame (whose X11 id kWindowOpFrame brings), so
// the frame's window manager places it and the bridge draws and takes input in it.
//
// The session's requests act on that window as the X server shows it (EmbeddedWindow): bounds, size
// and location move and size the frame around it and the window with it, the title is the frame's,
// and every query reads the server (places relative to the root, visibility from the map state, the
// title as the frame holds it). When the window opens in a frame, and whenever it goes (closed by the
// plug-in side, or destroyed with its frame), the plug-in side is told (kWindowNoticeOpened,
// kWindowNoticeClosed, with the number of the frame's opening they are about: that side may have
// closed and opened its frame again by the time a notice comes). The messages served and sent, with
// their layouts: processing/interprocess/Messages.h (WindowOpcode, WindowNotice); a refused
// kWindowOpFrame writes its reason to the answer area.
// Without a window (no frame given, or dropped) the setters only keep the size for the next one and
// the queries answer that size at the origin, not mapped, and the last title given.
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
// wait touches nothing that is gone. The notices to the plug-in side go out from a thread of their
// own: each waits for the plug-in side's answer, which neither the window thread nor the worker may.

#include <functional>
#include <memory>
#include <string>
#include <thread>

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
    /// How long a notice waits for the request memory and for the plug-in side's answer.
    static constexpr std::int64_t kNoticeWaitMs = 30000;

    /// Makes the session "ws-…" with four 128-byte areas and starts its worker. The editor is that
    /// of `plugin` (not owned); `sized` hears of a size that the plug-in gave the window itself while
    /// opening its editor (window thread).
    static std::shared_ptr<WindowSessionHost> create(const std::weak_ptr<kel::processing::APluginImpl>& plugin,
                                                     SizeListener sized = {});
    /// Closes the editor and drops the window (on the window thread, bounded); no notice goes out.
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
    struct Notices;
    explicit WindowSessionHost(const std::weak_ptr<kel::processing::APluginImpl>& plugin);
    /// The notice thread: sends what the window thread queued, one at a time, until the host ends.
    void sendNotices();

    std::shared_ptr<State> m_state;
    std::shared_ptr<Notices> m_notices;
    std::thread m_noticeThread;
};

}  // namespace kel::gui::components::interprocess
