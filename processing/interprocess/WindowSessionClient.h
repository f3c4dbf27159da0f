#pragma once
// The plug-in side's end of a window session: the native window of a bridged plug-in's editor. It
// makes its own local frame, in which the bridge nests its window once the frame exists
// (kWindowOpFrame with the frame's X11 id). While the bridge holds the frame, every window operation
// is the bridge's request (bounds, size, location, visibility, title; the messages and their layouts
// are in Messages.h), which the bridge carries out on the server and answers from it; before the
// frame exists, once it is released and when the bridge is gone, the frame alone takes them. The
// frame's open and close events are this window's when the bridge says so (kWindowNoticeOpened,
// kWindowNoticeClosed; fired here 50 ms later on the window thread), and come from the frame itself
// only where the bridge cannot tell (refused or gone). The frame's bounds events are passed on, so
// that the window over this implementation knows its size.
//
// Closed and opened again at once: the frame's closing is carried out later, and until then its
// window is doomed, so the frame counts as closed, is not given to the bridge, and gets a new window
// after the old one has gone. Each opening has a number that goes with the frame; the bridge's
// notices name the opening they are about, and one about another opening (a late word of a window
// already closed) is skipped.
//
// Threads: the window thread (a request waits for the bridge at most kWaitMs, a few hundred
// milliseconds: a bridge that does not answer must not freeze the host's interface); the session's
// worker hands the bridge's two notices on to the window thread, and sends a letting go of the frame
// that could not be sent while the bridge did not answer once it answers again.
//
// Failures: a request the bridge did not serve (its handler failed, the bridge ended, it did not
// answer in time) is done on the frame instead; sendFrame raises the session's exceptions.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "processing/interprocess/Session.h"
#include "vardun/tavik/components/windows/AWindowImpl.h"

namespace kel::gui::components::interprocess {

class WindowSessionClient : public kel::processing::interprocess::Session,
                            public vardun::tavik::components::AWindowImpl {
public:
    static constexpr std::int64_t kWaitMs = 300;
    /// How long after the bridge's notice the open or close event fires here.
    static constexpr int kNoticeDelayMs = 50;

    /// Opens the session `name` made by the bridge and starts its worker; the session layer's
    /// exception when there is no such session or it has its second party.
    static std::shared_ptr<WindowSessionClient> create(const std::string& name);
    ~WindowSessionClient() override;

    /// kWindowOpFrame with the frame's X11 id, unless the bridge has it already; nothing while the frame has
    /// no native window. The session's exception, with the bridge's reason, when the bridge refuses
    /// it (a bridge without a display). Window thread.
    void sendFrame();
    /// Tells the bridge to let go of the frame (kWindowOpRelease): it closes the editor and drops its window.
    /// Whether the bridge took it (and its closed notice follows). Window thread.
    bool release();
    /// Whether the bridge holds the frame: requests go to it. Window thread.
    bool isHeldByBridge() const { return m_sentFrame != nullptr && !isPeerGone(); }
    AWindowImpl::Ptr getFrame() const { return m_frame; }

    // AWindowImpl: the bridge's while it holds the frame, the frame's otherwise.
    MouseSender* getMouseEventCreator() override { return m_frame ? m_frame->getMouseEventCreator() : nullptr; }
    void open() override;
    /// The bridge lets go first (the editor closes while its window is still there), then the frame closes.
    void close() override;
    void setBounds(const vardun::tavik::Rectangle& bounds) override;
    void* getNativeHandle() override;
    void setSize(const vardun::tavik::Dimension& size) override;
    void setLocation(const vardun::tavik::Point2D& location) override;
    vardun::tavik::Rectangle getBounds() override;
    vardun::tavik::Rectangle getParentBounds() override;
    vardun::tavik::Dimension getSize() override;
    vardun::tavik::Point2D getLocation() override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    void invalidate(const vardun::tavik::Rectangle& area) override;
    void setRootPane(const std::shared_ptr<vardun::tavik::components::RootPane>& rootPane) override;
    void setFlag(int flag, bool on) override;
    void setFlags(int flags) override;
    bool testFlag(int flag) override;
    /// While the bridge holds the frame: whether its window is mapped there.
    bool isOpen() override;
    void setTitle(const std::string& title) override;
    std::string getTitle() override;
    std::thread::id getThreadId() override;

protected:
    void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) override;
    void onWorkerTick() noexcept override;

private:
    explicit WindowSessionClient(const std::string& name);
    /// Takes `frame` as the client's own and listens to it; an open frame's id goes to the bridge at once.
    void adoptFrame(const AWindowImpl::Ptr& frame);
    /// Sends `opcode` to the bridge with `write` filling the request data and `read` taking the
    /// answer; false when the bridge does not hold the frame or did not serve it (the caller then
    /// uses the frame). Session::TimeOut passes on.
    template <class Write, class Read>
    bool ask(std::int32_t opcode, Write write, Read read);
    /// A request without data or answer.
    bool ask(std::int32_t opcode);

    AWindowImpl::Ptr m_frame;
    std::vector<boost::signals2::scoped_connection> m_frameConnections;
    void* m_sentFrame = nullptr;  // the frame's X11 id while the bridge holds it
    // Counts the frame's openings; sent with the frame, and named by the bridge in its notices, since
    // a notice about the last opening may come after the frame was closed and opened again.
    std::uint64_t m_opening = 0;
    // The frame was told to close and its window is still there (a closing is carried out later):
    // the frame counts as closed, and opened again it gets a new window once the old one has gone.
    bool m_frameClosing = false;
    // The bridge was told to let go of the frame and its closed notice stands for the frame's end.
    bool m_closeNoticed = false;
    // The last title given through the bridge: the frame keeps it once the bridge lets go.
    std::string m_title;
    bool m_titleGiven = false;
    std::weak_ptr<WindowSessionClient> m_self;
    bool m_lastUnsent = false;  // window thread: the last ask was not sent (the bridge owed an answer)
    // A letting go of the frame (kWindowOpRelease) the bridge has not been sent yet: the worker sends it once
    // the bridge answers again, unless a new frame went first (sendFrame clears it).
    std::mutex m_releaseMutex;  // guards the sending of a pending letting go; window thread and worker
    std::atomic<bool> m_releasePending{false};
};

}  // namespace kel::gui::components::interprocess
