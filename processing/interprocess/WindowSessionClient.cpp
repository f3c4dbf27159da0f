#include "processing/interprocess/WindowSessionClient.h"

#include <cstring>

#include "processing/interprocess/detail/WindowSessionValues.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace kel::gui::components::interprocess {

namespace ex = vardun::com::exceptions;
namespace tc = vardun::tavik::components;
using namespace kel::processing::interprocess;  // the messages (Messages.h)
using vardun::tavik::Dimension;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

std::shared_ptr<WindowSessionClient> WindowSessionClient::create(const std::string& name)
{
    std::shared_ptr<WindowSessionClient> client(new WindowSessionClient(name));
    client->m_self = client;
    client->startWorker();
    // A frame of its own: a window made over the client (the plug-in editor window) lives in it, and
    // the bridge's window is nested in it once it is open.
    client->adoptFrame(vardun::tavik::components::WindowToolkit::getDefaultToolkit()->createWindowImpl({}));
    return client;
}

WindowSessionClient::WindowSessionClient(const std::string& name) : Session(name)
{
    nameMessages(SessionKind::Window, Direction::ToBridge);
}

WindowSessionClient::~WindowSessionClient()
{
    stopWorker();
    m_frameConnections.clear();
}

void WindowSessionClient::adoptFrame(const AWindowImpl::Ptr& frame)
{
    m_frame = frame;
    if (!m_frame)
        return;
    std::weak_ptr<WindowSessionClient> weak = m_self;
    // The frame exists: the bridge nests its window and says so; a bridge that cannot, cannot say so.
    m_frameConnections.emplace_back(static_cast<OpenSender&>(*m_frame).addEventListener([weak](void*, const tc::OnOpenEvent&) {
        if (auto self = weak.lock()) {
            self->m_frameClosing = false;
            try {
                self->sendFrame();
            } catch (const std::exception&) {
                // The editor's opening sends it again and reports the bridge's reason.
            }
            if (!self->isHeldByBridge())
                self->fireOpen();
        }
    }));
    // The frame is gone: the bridge lets go (its window went with the frame on the server) and its
    // notice closes this window, unless the bridge was already told or cannot tell.
    m_frameConnections.emplace_back(static_cast<CloseSender&>(*m_frame).addEventListener([weak](void*, const tc::OnCloseEvent&) {
        if (auto self = weak.lock()) {
            self->m_frameClosing = false;
            bool noticed = false;
            try {
                noticed = self->release();
            } catch (const std::exception&) {
            }
            noticed = noticed || self->m_closeNoticed;
            self->m_closeNoticed = false;
            if (!noticed)
                self->fireClose();
        }
    }));
    // Sized on this side (by the window manager, say): the bridge's window fills the frame again.
    m_frameConnections.emplace_back(static_cast<BoundsSender&>(*m_frame).addEventListener([weak](void*, const tc::OnBoundsChanged& event) {
        if (auto self = weak.lock()) {
            try {
                self->ask(kWindowOpFrame, [&](std::uint8_t* arguments) {
                    const std::uint64_t id = reinterpret_cast<std::uintptr_t>(self->m_sentFrame);
                    std::memcpy(arguments, &id, 8);
                    std::memcpy(arguments + 8, &self->m_opening, 8);
                }, [](const std::uint8_t*) {});
            } catch (const std::exception&) {
            }
            self->fireBounds(event.bounds);
        }
    }));
    sendFrame();
}

template <class Write, class Read>
bool WindowSessionClient::ask(std::int32_t opcode, Write write, Read read)
{
    m_lastUnsent = false;
    if (!isHeldByBridge())
        return false;
    try {
        auto guard = getRequestMemory(kWaitMs);
        if (guard->getArguments() == nullptr || guard->getResults() == nullptr ||
            guard->getArgumentSize() < detail::kWindowAreaBytes || guard->getResultSize() < detail::kWindowAreaBytes)
            return false;
        write(guard->getArguments());
        request(opcode, guard, kWaitMs);
        read(guard->getResults());
        return true;
    } catch (const Session::Exception&) {
        // Not served (the handler failed, the bridge ended): the frame takes the operation.
        return false;
    } catch (const Session::NotAnswering&) {
        m_lastUnsent = true;  // an earlier request is still out: this one was not sent
        return false;
    } catch (const Session::TimeOut&) {
        // Not answered within the window thread's bound (a stopped or busy bridge): the frame takes
        // it, and the bridge may still carry out what it was sent when it answers again.
        return false;
    }
}

bool WindowSessionClient::ask(std::int32_t opcode)
{
    return ask(opcode, [](std::uint8_t*) {}, [](const std::uint8_t*) {});
}

bool WindowSessionClient::release()
{
    if (m_sentFrame == nullptr)
        return false;
    const bool told = ask(kWindowOpRelease);
    // Not sent (an earlier request is still out): sent once the bridge has answered that one.
    if (!told && m_lastUnsent) {
        const std::lock_guard lock(m_releaseMutex);
        m_releasePending = true;
    }
    m_sentFrame = nullptr;
    // What the bridge showed stays the frame's.
    if (m_titleGiven && m_frame)
        m_frame->setTitle(m_title);
    m_titleGiven = false;
    m_closeNoticed = told;
    return told;
}

void WindowSessionClient::sendFrame()
{
    // A frame whose window is about to go is not given: its next window is.
    void* handle = m_frame && !m_frameClosing ? m_frame->getNativeHandle() : nullptr;
    if (handle == nullptr || (handle == m_sentFrame && !isPeerGone()))
        return;
    // The new frame replaces whatever the bridge held: a letting go still to be sent is not.
    std::unique_lock release(m_releaseMutex);
    m_releasePending = false;
    release.unlock();
    auto guard = getRequestMemory(kWaitMs);
    // The areas are as the bridge laid them out.
    if (guard->getArguments() == nullptr || guard->getResults() == nullptr ||
        guard->getArgumentSize() < detail::kWindowAreaBytes || guard->getResultSize() < detail::kWindowAreaBytes)
        throw ex::IllegalStateException("window session areas too small", "gui/components/interprocess/WindowSessionClient",
                                        std::to_string(__LINE__));
    const std::uint64_t id = reinterpret_cast<std::uintptr_t>(handle);
    std::memcpy(guard->getArguments(), &id, 8);
    std::memcpy(guard->getArguments() + 8, &m_opening, 8);
    guard->getResults()[0] = 0;
    try {
        request(kWindowOpFrame, guard, kWaitMs);
    } catch (const Exception& error) {
        const auto why = detail::readText(guard->getResults());
        throw ex::IllegalStateException(std::string(error.what()) + (why.empty() ? "" : ": " + why),
                                        "gui/components/interprocess/WindowSessionClient", std::to_string(__LINE__));
    }
    m_sentFrame = handle;
}

// ---- AWindowImpl ------------------------------------------------------------------------------

void WindowSessionClient::open()
{
    if (!m_frame)
        return;
    // A new window for the frame (also when the last one's closing is still to be carried out: the
    // opening comes after it): what the bridge says from now on is about this one.
    if (m_frameClosing || !m_frame->isOpen())
        ++m_opening;
    m_frame->open();
}

void WindowSessionClient::close()
{
    release();
    if (!m_frame)
        return;
    m_frameClosing = m_frameClosing || m_frame->isOpen();
    m_frame->close();
}

void WindowSessionClient::setBounds(const Rectangle& bounds)
{
    if (!ask(kWindowOpSetBounds, [&](std::uint8_t* arguments) { detail::writeRectangle(arguments, bounds); }, [](const std::uint8_t*) {}) &&
        m_frame)
        m_frame->setBounds(bounds);
}

void* WindowSessionClient::getNativeHandle() { return m_frame ? m_frame->getNativeHandle() : nullptr; }

void WindowSessionClient::setSize(const Dimension& size)
{
    if (!ask(kWindowOpSetSize, [&](std::uint8_t* arguments) { detail::writeDimension(arguments, size); }, [](const std::uint8_t*) {}) &&
        m_frame)
        m_frame->setSize(size);
}

void WindowSessionClient::setLocation(const Point2D& location)
{
    if (!ask(kWindowOpSetLocation, [&](std::uint8_t* arguments) { detail::writePoint(arguments, location); }, [](const std::uint8_t*) {}) &&
        m_frame)
        m_frame->setLocation(location);
}

Rectangle WindowSessionClient::getBounds()
{
    Rectangle bounds(0, 0, 0, 0);
    if (ask(kWindowOpGetBounds, [](std::uint8_t*) {}, [&](const std::uint8_t* results) { bounds = detail::readRectangle(results); }))
        return bounds;
    return m_frame ? m_frame->getBounds() : bounds;
}

Rectangle WindowSessionClient::getParentBounds()
{
    Rectangle bounds(0, 0, 0, 0);
    if (ask(kWindowOpGetParentBounds, [](std::uint8_t*) {}, [&](const std::uint8_t* results) { bounds = detail::readRectangle(results); }))
        return bounds;
    return m_frame ? m_frame->getParentBounds() : bounds;
}

Dimension WindowSessionClient::getSize()
{
    Dimension size(0, 0);
    if (ask(kWindowOpGetSize, [](std::uint8_t*) {}, [&](const std::uint8_t* results) { size = detail::readDimension(results); }))
        return size;
    return m_frame ? m_frame->getSize() : size;
}

Point2D WindowSessionClient::getLocation()
{
    Point2D location(0, 0);
    if (ask(kWindowOpGetLocation, [](std::uint8_t*) {}, [&](const std::uint8_t* results) { location = detail::readPoint(results); }))
        return location;
    return m_frame ? m_frame->getLocation() : location;
}

void WindowSessionClient::setEnabled(bool enabled)
{
    if (m_frame)
        m_frame->setEnabled(enabled);
}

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

bool WindowSessionClient::isOpen()
{
    bool mapped = false;
    if (ask(kWindowOpIsOpen, [](std::uint8_t*) {}, [&](const std::uint8_t* results) { mapped = results[0] == 1; }))
        return mapped;
    return m_frame && m_frame->isOpen() && !m_frameClosing;
}

void WindowSessionClient::setTitle(const std::string& title)
{
    if (ask(kWindowOpSetTitle, [&](std::uint8_t* arguments) { detail::writeText(arguments, title); }, [](const std::uint8_t*) {})) {
        m_title = title.substr(0, detail::kWindowAreaBytes - 1);
        m_titleGiven = true;
        return;
    }
    if (m_frame)
        m_frame->setTitle(title);
}

std::string WindowSessionClient::getTitle()
{
    std::string title;
    if (ask(kWindowOpGetTitle, [](std::uint8_t*) {}, [&](const std::uint8_t* results) { title = detail::readText(results); }))
        return title;
    return m_frame ? m_frame->getTitle() : title;
}

std::thread::id WindowSessionClient::getThreadId() { return m_frame ? m_frame->getThreadId() : std::thread::id(); }

void WindowSessionClient::onWorkerTick() noexcept
{
    // A frame let go of while the bridge did not answer: told as soon as it answers again, so that a
    // bridge that was stopped closes the editor the user closed meanwhile.
    if (!m_releasePending.load(std::memory_order_acquire) || isOutgoingBusy() || isPeerGone())
        return;
    const std::lock_guard lock(m_releaseMutex);
    if (!m_releasePending.load(std::memory_order_relaxed))
        return;
    try {
        auto guard = getRequestMemory(kWaitMs);
        m_releasePending = false;
        request(kWindowOpRelease, guard, kWaitMs);
    } catch (...) {
        // Not answered in time: it stays in the record and is served late; not sent: the next tick.
    }
}

void WindowSessionClient::processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t*)
{
    // The bridge's notices of its window, for the window thread: the bridge is answered at once.
    if (opcode != kWindowNoticeOpened && opcode != kWindowNoticeClosed)
        throw ex::IllegalStateException("unsupported opc", "processing/interprocess/Session", std::to_string(__LINE__));
    if (arguments == nullptr || getIncomingArgumentSize() < 8)
        throw ex::IllegalStateException("notice without its opening", "processing/interprocess/Session",
                                        std::to_string(__LINE__));
    std::uint64_t about = 0;
    std::memcpy(&about, arguments, 8);
    std::weak_ptr<WindowSessionClient> weak = m_self;
    tc::WindowToolkit::getDefaultToolkit()->invokeLater(
        [weak, opcode, about] {
            auto self = weak.lock();
            if (!self)
                return;
            // About another opening (a window closed before the frame was opened again): skipped.
            if (about != self->m_opening)
                return;
            if (opcode == kWindowNoticeClosed)
                self->fireClose();
            else if (self->isHeldByBridge())  // not when the frame went meanwhile
                self->fireOpen();
        },
        kNoticeDelayMs, m_self);
}

}  // namespace kel::gui::components::interprocess
