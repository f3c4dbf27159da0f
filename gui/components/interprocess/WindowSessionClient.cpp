/*
 * Carries out window operations on a local frame and reports that frame's opening, size and end to
 * the bridge as session requests. The operations send nothing themselves: the frame's events reach
 * the listeners set in adoptFrame, which first tell the bridge and then fire the client's own
 * event. m_sentFrame links the steps: it is null until the bridge has accepted the frame, and
 * while it is null neither sizes nor a release are sent. Without a frame, setters do nothing and
 * getters return fixed defaults.
 */
#include "gui/components/interprocess/WindowSessionClient.h"

#include <cstring>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/WindowToolkit.h"

namespace kel::gui::components::interprocess {

namespace ex = vardun::com::exceptions;
namespace tc = vardun::tavik::components;
using vardun::tavik::Dimension;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

std::shared_ptr<WindowSessionClient> WindowSessionClient::create(const std::string& name)
{
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<WindowSessionClient> client(new WindowSessionClient(name));
    // Has to be set before adoptFrame, whose listeners copy it; with an empty pointer they would
    // ignore every event.
    client->m_self = client;
    client->startWorker();
    // A frame of its own: a window made over the client (the plug-in editor window) lives in it, and
    // the bridge's window is nested in it once it is open.
    client->adoptFrame(vardun::tavik::components::WindowToolkit::getDefaultToolkit()->createWindowImpl({}));
    return client;
}

WindowSessionClient::WindowSessionClient(const std::string& name) : Session(name) {}

WindowSessionClient::~WindowSessionClient()
{
    // The worker calls the virtual processRequest, so it must stop while this class's part of the
    // object still exists.
    stopWorker();
    // Whoever took the frame from getFrame may keep it longer than the client, so the listeners
    // are taken off here.
    m_frameConnections.clear();
}

void WindowSessionClient::adoptFrame(const AWindowImpl::Ptr& frame)
{
    m_frame = frame;
    if (!m_frame)
        return;
    // The client owns the frame and the frame holds the listeners; a strong pointer in them would
    // close a circle and neither would ever be destroyed.
    std::weak_ptr<WindowSessionClient> weak = m_self;
    // The frame's events are this window's; they also tell the bridge what its window must do.
    m_frameConnections.emplace_back(static_cast<OpenSender&>(*m_frame).addEventListener([weak](void*, const tc::OnOpenEvent&) {
        if (auto self = weak.lock()) {
            try {
                self->sendFrame();
            } catch (const std::exception&) {
                // The editor's opening sends it again and reports the bridge's reason.
            }
            // Fired even when the bridge could not be told, so local listeners do not depend on
            // it.
            self->fireOpen();
        }
    }));
    m_frameConnections.emplace_back(static_cast<CloseSender&>(*m_frame).addEventListener([weak](void*, const tc::OnCloseEvent&) {
        if (auto self = weak.lock()) {
            try {
                self->release();
            } catch (const std::exception&) {
                // The bridge's window ends with the frame on the server anyway.
            }
            self->fireClose();
        }
    }));
    m_frameConnections.emplace_back(static_cast<BoundsSender&>(*m_frame).addEventListener([weak](void*, const tc::OnBoundsChanged& event) {
        if (auto self = weak.lock()) {
            try {
                // Only the size is sent: a nested window moves with its parent on the server.
                self->sendSize(Dimension(event.bounds.getWidth(), event.bounds.getHeight()));
            } catch (const std::exception&) {
            }
            self->fireBounds(event.bounds);
        }
    }));
    // Serves a frame that has its native window already; otherwise nothing is sent until the open
    // event. A refusal here is not caught and leaves through create.
    sendFrame();
}

void WindowSessionClient::release()
{
    // Makes a second release, or one before the frame was accepted, do nothing.
    if (m_sentFrame == nullptr)
        return;
    // Cleared before the request, so that even if that fails, a frame opened again is sent anew,
    // also under the same id.
    m_sentFrame = nullptr;
    auto guard = getRequestMemory(kWaitMs);
    request(1, guard, kWaitMs);
}

void WindowSessionClient::sendFrame()
{
    void* handle = m_frame ? m_frame->getNativeHandle() : nullptr;
    // Calls with an unchanged handle end here, so the open event and a later explicit call lead to
    // one request.
    if (handle == nullptr || handle == m_sentFrame)
        return;
    {
        // The inner block lets this guard go before sendSize asks for request memory of its own.
        auto guard = getRequestMemory(kWaitMs);
        // The handle carries the X11 id in a pointer; widening it gives the 8 bytes the host
        // copies out, whatever the pointer size.
        const std::uint64_t id = reinterpret_cast<std::uintptr_t>(handle);
        std::memcpy(guard->getArguments(), &id, 8);
        // Keeps text left by an earlier request from being read as the reason for this refusal.
        guard->getResults()[0] = 0;
        try {
            request(0, guard, kWaitMs);
        } catch (const Exception& error) {
            // The reason lies in the request memory, so it is read while the guard is still held.
            const auto why = kel::processing::interprocess::readField(reinterpret_cast<const char*>(guard->getResults()),
                                                                      guard->getResultSize());
            throw ex::IllegalStateException(std::string(error.what()) + (why.empty() ? "" : ": " + why),
                                            "gui/components/interprocess/WindowSessionClient", std::to_string(__LINE__));
        }
    }
    // Set only after the bridge accepted, so a refused frame is tried again at the next call, and
    // before sendSize, which would otherwise return at once.
    m_sentFrame = handle;
    const Rectangle bounds = m_frame->getBounds();
    sendSize(Dimension(bounds.getWidth(), bounds.getHeight()));
}

void WindowSessionClient::sendSize(const Dimension& size)
{
    if (m_sentFrame == nullptr)
        return;
    auto guard = getRequestMemory(kWaitMs);
    // Width goes in bytes 0 to 7 and height in bytes 8 to 15, both as doubles.
    const double values[2] = {size.width, size.height};
    std::memcpy(guard->getArguments(), values, 16);
    request(6, guard, kWaitMs);
}

// ---- AWindowImpl ------------------------------------------------------------------------------

void WindowSessionClient::open()
{
    if (m_frame)
        m_frame->open();
}

void WindowSessionClient::close()
{
    if (m_frame)
        m_frame->close();
}

void WindowSessionClient::setBounds(const Rectangle& bounds)
{
    // If this changes the frame's bounds, its bounds event passes the new size to the bridge.
    if (m_frame)
        m_frame->setBounds(bounds);
}

void* WindowSessionClient::getNativeHandle() { return m_frame ? m_frame->getNativeHandle() : nullptr; }

void WindowSessionClient::setSize(const Dimension& size)
{
    if (m_frame)
        m_frame->setSize(size);
}

void WindowSessionClient::setLocation(const Point2D& location)
{
    if (m_frame)
        m_frame->setLocation(location);
}

Rectangle WindowSessionClient::getBounds() { return m_frame ? m_frame->getBounds() : Rectangle(0, 0, 0, 0); }
Rectangle WindowSessionClient::getParentBounds() { return m_frame ? m_frame->getParentBounds() : Rectangle(0, 0, 0, 0); }
Dimension WindowSessionClient::getSize() { return m_frame ? m_frame->getSize() : Dimension(0, 0); }
Point2D WindowSessionClient::getLocation() { return m_frame ? m_frame->getLocation() : Point2D(0, 0); }

void WindowSessionClient::setEnabled(bool enabled)
{
    if (m_frame)
        m_frame->setEnabled(enabled);
}

// Without a frame the client counts as enabled, but as neither open nor flagged.
bool WindowSessionClient::isEnabled() { return m_frame ? m_frame->isEnabled() : true; }

void WindowSessionClient::invalidate(const Rectangle&) {}  // the bridge paints its window itself
void WindowSessionClient::setRootPane(const std::shared_ptr<tc::RootPane>& rootPane)
{
    if (m_frame)
        m_frame->setRootPane(rootPane);
}

void WindowSessionClient::setFlag(int flag, bool on)
{
    if (m_frame)
        m_frame->setFlag(flag, on);
}

void WindowSessionClient::setFlags(int flags)
{
    if (m_frame)
        m_frame->setFlags(flags);
}

bool WindowSessionClient::testFlag(int flag) { return m_frame && m_frame->testFlag(flag); }
bool WindowSessionClient::isOpen() { return m_frame && m_frame->isOpen(); }

void WindowSessionClient::setTitle(const std::string& title)
{
    if (m_frame)
        m_frame->setTitle(title);
}

std::string WindowSessionClient::getTitle() { return m_frame ? m_frame->getTitle() : std::string(); }
// The default id stands for no thread, so without a frame a comparison with the current thread
// fails.
std::thread::id WindowSessionClient::getThreadId() { return m_frame ? m_frame->getThreadId() : std::thread::id(); }

// Runs on the session's worker and touches no member, so it needs no lock against the window
// thread.
void WindowSessionClient::processRequest(std::int32_t opcode, std::uint8_t*, std::uint8_t*)
{
    // The bridge's notices of its window: the frame's own events already said so on this side.
    if (opcode != 0 && opcode != 1)
        throw ex::IllegalStateException("unsupported opc", "processing/interprocess/Session", std::to_string(__LINE__));
}

}  // namespace kel::gui::components::interprocess
