#include "gui/components/interprocess/WindowSessionHost.h"

#include <algorithm>
#include <cstring>

#include "gui/components/KelPluginEditor.h"
#include "gui/components/KelPluginEditorCtrl.h"
#include "gui/components/interprocess/BridgeEditorAdapter.h"
#include "processing/APluginImpl.h"
#include "processing/interprocess/BridgeWindowThread.h"
#include "processing/interprocess/ShmCom.h"
#include "vardun/com/ArbitraryType.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/Window.h"
#include "vardun/tavik/components/WindowToolkit.h"

namespace kel::gui::components::interprocess {

namespace ex = vardun::com::exceptions;
namespace tc = vardun::tavik::components;
using kel::processing::interprocess::BridgeWindowThread;

namespace {

double readDouble(const std::uint8_t* area, std::size_t offset)
{
    double value;
    std::memcpy(&value, area + offset, 8);
    return value;
}
void writeDouble(std::uint8_t* area, std::size_t offset, double value) { std::memcpy(area + offset, &value, 8); }

/// A size from the peer: whole pixels within 1..16384.
int sideOf(double value) { return std::isfinite(value) ? int(std::clamp(value, 1.0, 16384.0)) : 1; }

[[noreturn]] void fail(const std::string& text, int line)
{
    throw ex::IllegalStateException(text, "gui/components/interprocess/WindowSessionHost", std::to_string(line));
}

}  // namespace

/// Window thread only (after creation).
struct WindowSessionHost::State : std::enable_shared_from_this<WindowSessionHost::State> {
    std::weak_ptr<kel::processing::APluginImpl> plugin;
    SizeListener sized;
    KelPluginEditor::Ptr window;  // over the window nested in the plug-in side's frame
    /// Opens, idles (its 10 ms timer while open) and closes the real editor; made at each opening.
    KelPluginEditorCtrl::Ptr controller;
    unsigned long frame = 0;      // the frame's X11 id
    int width = 400, height = 300;
    std::string title;
    boost::signals2::scoped_connection closeConnection;

    void attach(unsigned long id)
    {
        if (window && frame == id && window->isVisible())
            return;
        drop();
        BridgeWindowThread::requireDisplay();
        auto nested = tc::WindowToolkit::getDefaultToolkit()->createNestedWindow(
            vardun::com::ArbitraryType::create(id), vardun::tavik::Rectangle(0, 0, width, height));
        if (!nested || !nested->getWindowImpl())
            fail("the editor's window could not be nested", __LINE__);
        // The plug-in editor window over the nested native window: the plug-in paints in it.
        window = KelPluginEditor::create(nested->getWindowImpl(), tc::Window::Ptr());
        frame = id;
        // The frame's end (the plug-in side closed it, or its process ended) takes ours along.
        std::weak_ptr<State> weak = weak_from_this();
        closeConnection = static_cast<tc::AWindowImpl::CloseSender&>(*window->getWindowImpl())
                              .addEventListener([weak](void*, const tc::OnCloseEvent&) {
                                  if (auto self = weak.lock())
                                      tc::WindowToolkit::getDefaultToolkit()->invokeLater([weak] {
                                          if (auto alive = weak.lock())
                                              alive->drop();
                                      }, 0, self);
                              });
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
    void drop()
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
        if (gone->isVisible())
            gone->close();
    }
    void resize(int w, int h)
    {
        width = w;
        height = h;
        if (window)
            window->setWindowSize(vardun::tavik::Dimension(w, h));
    }
};

std::shared_ptr<WindowSessionHost> WindowSessionHost::create(const std::weak_ptr<kel::processing::APluginImpl>& plugin,
                                                             SizeListener sized)
{
    std::shared_ptr<WindowSessionHost> host(new WindowSessionHost(plugin));
    host->m_state->sized = std::move(sized);
    host->startWorker();
    return host;
}

WindowSessionHost::WindowSessionHost(const std::weak_ptr<kel::processing::APluginImpl>& plugin)
    : Session("ws-" + kel::processing::interprocess::createUniqueName(), kAreaBytes, kAreaBytes, kAreaBytes, kAreaBytes),
      m_state(std::make_shared<State>())
{
    m_state->plugin = plugin;
}

WindowSessionHost::~WindowSessionHost()
{
    stopWorker();
    // Windows are made on the window thread only: without it there is nothing to drop.
    if (!BridgeWindowThread::instance().isRunning())
        return;
    try {
        auto state = m_state;
        BridgeWindowThread::instance().run([state] { state->drop(); });
    } catch (...) {
        // The window thread did not take it: the process's end takes the window.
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
    // The request's bytes are read and written here, on the worker; the window thread gets values.
    switch (opcode) {
    case 0: {  // the plug-in side's frame is there: nest our window in it
        std::uint64_t id = 0;
        std::memcpy(&id, arguments, 8);
        if (id == 0 || id > 0xffffffffu)
            fail("bad frame id", __LINE__);
        try {
            BridgeWindowThread::instance().run([state, id] { state->attach((unsigned long)id); });
        } catch (const std::exception& error) {
            // The plug-in side reads why from the answer area of the failed request.
            const std::string text = error.what();
            const std::size_t length = std::min<std::size_t>(text.size(), kAreaBytes - 1);
            std::memcpy(results, text.data(), length);
            results[length] = 0;
            throw;
        }
        break;
    }
    case 1:
        BridgeWindowThread::instance().run([state] { state->drop(); });
        break;
    case 2:  // bounds: the frame has its place on the plug-in side; the size applies here
    case 6: {
        const std::size_t at = opcode == 2 ? 16 : 0;
        const int width = sideOf(readDouble(arguments, at)), height = sideOf(readDouble(arguments, at + 8));
        BridgeWindowThread::instance().run([state, width, height] { state->resize(width, height); });
        break;
    }
    case 3:
    case 5:
    case 7: {
        auto size = std::make_shared<std::pair<int, int>>();
        BridgeWindowThread::instance().run([state, size] { *size = {state->width, state->height}; });
        std::memset(results, 0, 32);
        if (opcode == 3) {
            writeDouble(results, 16, size->first);
            writeDouble(results, 24, size->second);
        } else if (opcode == 5) {
            writeDouble(results, 0, size->first);
            writeDouble(results, 8, size->second);
        }
        break;
    }
    case 4:
        std::memset(results, 0, 32);  // the frame's parent is the plug-in side's to know
        break;
    case 8:
        break;  // nested at the frame's origin
    case 9: {
        auto visible = std::make_shared<bool>(false);
        BridgeWindowThread::instance().run([state, visible] { *visible = state->window && state->window->isVisible(); });
        results[0] = *visible ? 1 : 0;
        break;
    }
    case 10: {
        const auto title = kel::processing::interprocess::readField(reinterpret_cast<const char*>(arguments), kAreaBytes);
        BridgeWindowThread::instance().run([state, title] { state->title = title; });
        break;
    }
    case 11: {
        auto title = std::make_shared<std::string>();
        BridgeWindowThread::instance().run([state, title] { *title = state->title; });
        const std::size_t length = std::min<std::size_t>(title->size(), kAreaBytes - 1);
        std::memcpy(results, title->data(), length);
        results[length] = 0;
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
