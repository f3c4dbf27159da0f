#pragma once
// The plug-in side's end of a window session: the native window of a bridged plug-in's editor. It
// makes its own local frame (its inner implementation, the only one it ever has): every operation
// acts on that frame, its X11 id goes to the bridge (opcode 0) once the frame exists, and
// its sizes go on (opcode 6), so that the bridge's window nested in it follows; when the frame ends,
// the bridge is told (opcode 1). The frame's events are passed on with the client as source.
//
// Threads: the window thread (a request waits for the bridge, within the session's time-outs); the
// session's worker only answers the bridge's two notices (opened, closed), which ask nothing of it.

#include <memory>
#include <string>

#include "processing/interprocess/Session.h"
#include "vardun/tavik/components/AWindowImpl.h"

namespace kel::gui::components::interprocess {

class WindowSessionClient : public kel::processing::interprocess::Session,
                            public vardun::tavik::components::AWindowImpl {
public:
    static constexpr std::int64_t kWaitMs = 30000;

    /// Opens the session `name` made by the bridge and starts its worker; the session layer's
    /// exception when there is no such session or it has its second party.
    static std::shared_ptr<WindowSessionClient> create(const std::string& name);
    ~WindowSessionClient() override;

    /// Opcode 0 with the frame's X11 id, unless the bridge has it already; nothing while the frame has
    /// no native window. The session's exception, with the bridge's reason, when the bridge refuses
    /// it (a bridge without a display). Window thread.
    void sendFrame();
    /// Tells the bridge that the editor's frame is gone (opcode 1).
    void release();
    AWindowImpl::Ptr getFrame() const { return m_frame; }

    // AWindowImpl: the frame's, with the bridge told of what concerns it.
    MouseSender* getMouseEventCreator() override { return m_frame ? m_frame->getMouseEventCreator() : nullptr; }
    void open() override;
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
    bool isOpen() override;
    void setTitle(const std::string& title) override;
    std::string getTitle() override;
    std::thread::id getThreadId() override;

protected:
    void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) override;

private:
    explicit WindowSessionClient(const std::string& name);
    /// Takes `frame` as the client's own and listens to it; an open frame's id goes to the bridge at once.
    void adoptFrame(const AWindowImpl::Ptr& frame);
    void sendSize(const vardun::tavik::Dimension& size);

    AWindowImpl::Ptr m_frame;
    std::vector<boost::signals2::scoped_connection> m_frameConnections;
    void* m_sentFrame = nullptr;
    std::weak_ptr<WindowSessionClient> m_self;
};

}  // namespace kel::gui::components::interprocess
