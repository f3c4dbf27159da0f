#include "gui/components/interprocess/WindowSessionHost.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "gui/components/editors/KelPluginEditor.h"
#include "gui/components/editors/KelPluginEditorCtrl.h"
#include "gui/components/interprocess/BridgeEditorAdapter.h"
#include "gui/components/interprocess/EmbeddedWindow.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/interprocess/BridgeWindowThread.h"
#include "processing/interprocess/ShmCom.h"
#include "processing/interprocess/detail/WindowSessionValues.h"
#include "vardun/com/ArbitraryType.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace kel::gui::components::interprocess {

namespace ex = vardun::com::exceptions;
namespace tc = vardun::tavik::components;
using kel::processing::interprocess::BridgeWindowThread;
using namespace kel::processing::interprocess;  // the messages (Messages.h)
using vardun::tavik::Dimension;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

namespace {

/// A size from the peer: whole pixels within 1..16384.
int sideOf(double value) { return std::isfinite(value) ? int(std::clamp(value, 1.0, 16384.0)) : 1; }

[[noreturn]] void fail(const std::string& text, int line)
{
    throw ex::IllegalStateException(text, "gui/components/interprocess/WindowSessionHost", std::to_string(line));
}

}  // namespace

/// What the window thread queues for the notice thread. Any thread.
struct WindowSessionHost::Notices {
    std::mutex mutex;
    std::condition_variable wake;
    // Each notice with the opening of the frame it is about: the plug-in side may have opened its
    // frame again by the time it hears that the last window went.
    std::deque<std::pair<std::int32_t, std::uint64_t>> queue;  // under mutex
    bool stopping = false;                                      // under mutex

    void post(std::int32_t opcode, std::uint64_t opening)
    {
        {
            const std::lock_guard lock(mutex);
            if (stopping)
                return;
            queue.emplace_back(opcode, opening);
        }
        wake.notify_one();
    }
};

/// Window thread only (after creation).
struct WindowSessionHost::State : std::enable_shared_from_this<WindowSessionHost::State> {
    std::weak_ptr<kel::processing::APluginImpl> plugin;
    SizeListener sized;
    std::weak_ptr<Notices> notices;
    KelPluginEditor::Ptr window;  // over the window nested in the plug-in side's frame
    /// Opens, idles (its 10 ms timer while open) and closes the real editor; made at each opening.
    KelPluginEditorCtrl::Ptr controller;
    unsigned long frame = 0;    // the frame's X11 id
    std::uint64_t opening = 0;  // the plug-in side's number of that frame's opening
    // Without a window: the size the next one takes when its frame's cannot be read, the last title.
    int width = 400, height = 300;
    std::string title;
    boost::signals2::scoped_connection closeConnection;

    void notify(std::int32_t opcode, std::uint64_t about) const
    {
        if (auto queue = notices.lock())
            queue->post(opcode, about);
    }
    /// The window as the server shows it; none while there is no window.
    std::optional<EmbeddedWindow> embedded() const
    {
        if (!window || frame == 0 || !window->getWindowImpl())
            return std::nullopt;
        const auto nested = reinterpret_cast<std::uintptr_t>(window->getWindowImpl()->getNativeHandle());
        if (nested == 0)
            return std::nullopt;
        return EmbeddedWindow((unsigned long)nested, frame);
    }

    void attach(unsigned long id, std::uint64_t count)
    {
        if (window && frame == id && window->isVisible() && count == opening) {
            // The frame was sized on its side: the window fills it again.
            if (const auto shown = embedded())
                shown->followFrame();
            return;
        }
        drop(true);
        BridgeWindowThread::requireDisplay();
        // The window fills the frame as the server has it now.
        const Rectangle frameArea = EmbeddedWindow(0, id).getFrameBounds();
        if (frameArea.getWidth() > 0 && frameArea.getHeight() > 0) {
            width = int(frameArea.getWidth());
            height = int(frameArea.getHeight());
        }
        auto nested = tc::WindowToolkit::getDefaultToolkit()->createNestedWindow(vardun::com::ArbitraryType::create(id),
                                                                                 Rectangle(0, 0, width, height));
        if (!nested || !nested->getWindowImpl())
            fail("the editor's window could not be nested", __LINE__);
        // The plug-in editor window over the nested native window: the plug-in paints in it.
        window = KelPluginEditor::create(nested->getWindowImpl(), tc::Window::Ptr());
        frame = id;
        opening = count;
        // The frame's end (the plug-in side closed it, or its process ended) takes ours along; a
        // window made meanwhile for the next frame stays.
        std::weak_ptr<State> weak = weak_from_this();
        std::weak_ptr<KelPluginEditor> made = window;
        closeConnection = static_cast<tc::AWindowImpl::CloseSender&>(*window->getWindowImpl())
                              .addEventListener([weak, made](void*, const tc::OnCloseEvent&) {
                                  if (auto self = weak.lock())
                                      tc::WindowToolkit::getDefaultToolkit()->invokeLater([weak, made] {
                                          if (auto alive = weak.lock(); alive && alive->window && alive->window == made.lock())
                                              alive->drop(true);
                                      }, 0, self);
                              });
        notify(kWindowNoticeOpened, opening);
    }
    void openEditor()
    {
        if (!window)
            fail("the editor's frame was not given", __LINE__);
        if (plugin.expired())
            fail("the plug-in is gone", __LINE__);
        if (controller && controller->isEditorOpen())
            return;
        // A nested window's own size (its window bounds are the frame's).
        const auto before = window->getWindowImpl()->getBounds();
        auto opening = KelPluginEditorCtrl::create();
        opening->setPlugin(std::make_shared<BridgeEditorAdapter>(plugin));
        opening->openEditor(window);
        controller = std::move(opening);
        const auto after = window->getWindowImpl()->getBounds();
        if (sized && (after.getWidth() != before.getWidth() || after.getHeight() != before.getHeight())) {
            width = int(after.getWidth());
            height = int(after.getHeight());
            sized(width, height);
        }
    }
    void closeEditor()
    {
        // Its idle timer stops with the close and goes with it.
        if (auto closing = std::move(controller))
            if (closing->isEditorOpen())
                closing->closeEditor(window);
    }
    /// Closes the editor and lets the window go; `tell`: the plug-in side hears that it went.
    void drop(bool tell)
    {
        if (!window)
            return;
        try {
            closeEditor();
        } catch (...) {
        }
        closeConnection.disconnect();
        auto gone = std::move(window);
        window.reset();
        frame = 0;
        const std::uint64_t about = std::exchange(opening, 0);
        if (gone->isVisible())
            gone->close();
        if (tell)
            notify(kWindowNoticeClosed, about);
    }
    void resize(int w, int h)
    {
        width = w;
        height = h;
        if (window)
            window->setWindowSize(Dimension(w, h));
    }

    // ---- the requests' actions ----------------------------------------------------------------
    Rectangle bounds() const
    {
        if (const auto shown = embedded())
            return shown->getBounds();
        return Rectangle(0, 0, width, height);
    }
    void setBounds(const Rectangle& area)
    {
        width = sideOf(area.getWidth());
        height = sideOf(area.getHeight());
        if (const auto shown = embedded())
            shown->setBounds(area);
    }
    void setSize(const Dimension& size)
    {
        width = sideOf(size.width);
        height = sideOf(size.height);
        if (const auto shown = embedded())
            shown->setSize(size);
    }
    void setLocation(const Point2D& location) const
    {
        if (const auto shown = embedded())
            shown->setLocation(location);
    }
    Rectangle frameBounds() const
    {
        if (const auto shown = embedded())
            return shown->getFrameBounds();
        return Rectangle(0, 0, 0, 0);
    }
    bool isMapped() const
    {
        const auto shown = embedded();
        return shown && shown->isMapped();
    }
    void setTitle(const std::string& text)
    {
        title = text;
        if (const auto shown = embedded())
            shown->setTitle(text);
    }
    std::string getTitle() const
    {
        if (const auto shown = embedded())
            return shown->getTitle();
        return title;
    }
};

std::shared_ptr<WindowSessionHost> WindowSessionHost::create(const std::weak_ptr<kel::processing::APluginImpl>& plugin,
                                                             SizeListener sized)
{
    std::shared_ptr<WindowSessionHost> host(new WindowSessionHost(plugin));
    host->m_state->sized = std::move(sized);
    host->m_noticeThread = std::thread([raw = host.get()] { raw->sendNotices(); });
    host->startWorker();
    return host;
}

WindowSessionHost::WindowSessionHost(const std::weak_ptr<kel::processing::APluginImpl>& plugin)
    : Session("ws-" + kel::processing::interprocess::createUniqueName(), kAreaBytes, kAreaBytes, kAreaBytes, kAreaBytes),
      m_state(std::make_shared<State>()),
      m_notices(std::make_shared<Notices>())
{
    nameMessages(SessionKind::Window, Direction::ToPluginSide);
    m_state->plugin = plugin;
    m_state->notices = m_notices;
}

WindowSessionHost::~WindowSessionHost()
{
    stopWorker();
    {
        const std::lock_guard lock(m_notices->mutex);
        m_notices->stopping = true;
    }
    m_notices->wake.notify_all();
    // A notice still waiting for the plug-in side ends now: nothing of this session is asked again.
    markPeerGone();
    if (m_noticeThread.joinable())
        m_noticeThread.join();
    // Windows are made on the window thread only: without it there is nothing to drop.
    if (!BridgeWindowThread::instance().isRunning())
        return;
    try {
        auto state = m_state;
        BridgeWindowThread::instance().run([state] { state->drop(false); });
    } catch (...) {
        // The window thread did not take it: the process's end takes the window.
    }
}

void WindowSessionHost::sendNotices()
{
    for (;;) {
        std::pair<std::int32_t, std::uint64_t> notice;
        {
            std::unique_lock lock(m_notices->mutex);
            m_notices->wake.wait(lock, [this] { return m_notices->stopping || !m_notices->queue.empty(); });
            if (m_notices->stopping)
                return;
            notice = m_notices->queue.front();
            m_notices->queue.pop_front();
        }
        try {
            auto guard = getRequestMemory(kNoticeWaitMs);
            if (guard->getArguments() != nullptr && guard->getArgumentSize() >= 8)
                std::memcpy(guard->getArguments(), &notice.second, 8);
            request(notice.first, guard, kNoticeWaitMs);
        } catch (const std::exception&) {
            // The plug-in side is gone or does not answer: its own window's events stand in.
        }
    }
}

void WindowSessionHost::openEditor()
{
    auto state = m_state;
    BridgeWindowThread::instance().run([state] { state->openEditor(); });
}

void WindowSessionHost::closeEditor()
{
    auto state = m_state;
    BridgeWindowThread::instance().run([state] { state->closeEditor(); });
}

void WindowSessionHost::setEditorSize(int width, int height)
{
    auto state = m_state;
    BridgeWindowThread::instance().post([state, width, height] { state->resize(width, height); });
}

void WindowSessionHost::processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results)
{
    if (arguments == nullptr || results == nullptr || getIncomingArgumentSize() < kAreaBytes ||
        getIncomingResultSize() < kAreaBytes)
        fail("window session areas too small", __LINE__);
    auto state = m_state;
    auto& thread = BridgeWindowThread::instance();
    // The request's bytes are read and written here, on the worker; the window thread gets values.
    switch (opcode) {
    case kWindowOpFrame: {  // the plug-in side's frame is there: nest our window in it, or follow its size
        std::uint64_t id = 0, count = 0;
        std::memcpy(&id, arguments, 8);
        std::memcpy(&count, arguments + 8, 8);
        if (id == 0 || id > 0xffffffffu)
            fail("bad frame id", __LINE__);
        try {
            thread.run([state, id, count] { state->attach((unsigned long)id, count); });
        } catch (const std::exception& error) {
            // The plug-in side reads why from the answer area of the failed request.
            detail::writeText(results, error.what());
            throw;
        }
        break;
    }
    case kWindowOpRelease:
        thread.run([state] { state->drop(true); });
        break;
    case kWindowOpSetBounds: {
        const Rectangle area = detail::readRectangle(arguments);
        thread.run([state, area] { state->setBounds(area); });
        break;
    }
    case kWindowOpGetBounds:
    case kWindowOpGetSize:
    case kWindowOpGetLocation: {
        auto area = std::make_shared<Rectangle>();
        thread.run([state, area] { *area = state->bounds(); });
        if (opcode == kWindowOpGetBounds)
            detail::writeRectangle(results, *area);
        else if (opcode == kWindowOpGetSize)
            detail::writeDimension(results, Dimension(area->getWidth(), area->getHeight()));
        else
            detail::writePoint(results, area->getOrigin());
        break;
    }
    case kWindowOpGetParentBounds: {
        auto area = std::make_shared<Rectangle>();
        thread.run([state, area] { *area = state->frameBounds(); });
        detail::writeRectangle(results, *area);
        break;
    }
    case kWindowOpSetSize: {
        const Dimension size = detail::readDimension(arguments);
        thread.run([state, size] { state->setSize(size); });
        break;
    }
    case kWindowOpSetLocation: {
        const Point2D location = detail::readPoint(arguments);
        thread.run([state, location] { state->setLocation(location); });
        break;
    }
    case kWindowOpIsOpen: {
        auto mapped = std::make_shared<bool>(false);
        thread.run([state, mapped] { *mapped = state->isMapped(); });
        results[0] = *mapped ? 1 : 0;
        break;
    }
    case kWindowOpSetTitle: {
        const auto title = detail::readText(arguments);
        thread.run([state, title] { state->setTitle(title); });
        break;
    }
    case kWindowOpGetTitle: {
        auto title = std::make_shared<std::string>();
        thread.run([state, title] { *title = state->getTitle(); });
        detail::writeText(results, *title);
        break;
    }
    default:
        throw ex::IllegalStateException("unsupported opc", "processing/interprocess/Session", std::to_string(__LINE__));
    }
}

namespace {

// The bridge's editor window sessions: their maker is registered at start-up, before any plug-in
// session can ask for one.
const bool kRegistered = (kel::processing::interprocess::IEditorWindowSession::setMaker(
                              [](const std::weak_ptr<kel::processing::APluginImpl>& plugin, WindowSessionHost::SizeListener sized) {
                                  return std::shared_ptr<kel::processing::interprocess::IEditorWindowSession>(
                                      WindowSessionHost::create(plugin, std::move(sized)));
                              }),
                          true);

}  // namespace

}  // namespace kel::gui::components::interprocess
