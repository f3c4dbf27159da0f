/*
 * Shows a plug-in instance's circuit in a window nested in the host's and carries the view over
 * from one opening to the next as archive text. Opening takes a handed-over or stored text, or
 * else builds a new view; closing writes the view back to text and releases the windows. Window
 * work runs on the toolkit's window thread, and calls from elsewhere are queued with a token tied
 * to the editor or to one opening. Where several locks are needed the order is UI lock, field
 * lock, hand-over mutex; the field lock is taken again by nested calls, so it must be re-entrant.
 */
#include "plugin/instance/CorvaneEditor.h"

#include <cstdio>
#include <exception>
#include <list>
#include <sstream>
#include <thread>

#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "com/Settings.h"
#include "com/Version.h"
#include "gui/CircuitViewBuilder.h"
#include "gui/KelControl.h"
#include "gui/ViewArchiveTypes.h"
#include "gui/ViewFactory.h"
#include "gui/ViewModelMap.h"
#include "gui/ViewObject.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/setup/SetupCtrl.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/StateInputArchive.h"
#include "scripts/PluginScriptCtrl.h"
#include "vardun/com/ArbitraryType.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/dsp/IHost.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/UILock.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace kel::gui::components {

namespace tc = vardun::tavik::components;
using vardun::com::exceptions::IllegalStateException;
using vardun::tavik::Rectangle;

namespace {

constexpr const char* kSource = "gui/components/CorvaneEditor";
/// Until the look and feel files it, an entry is drawn and laid out with this radius.
constexpr double kDefaultEntryRadius = 20.0;

void logLine(const std::string& text)
{
    std::fprintf(stderr, "editor: %s\n", text.c_str());
}

// The callers are already handling a failure, so a box that cannot be shown becomes a log line.
void showWarningBox(const std::string& caption, const std::string& text)
{
    int kind = 2;
    try {
        vardun::com::showMessageBox(caption, text, kind);
    } catch (...) {
        logLine(caption + " " + text);
    }
}

// The property is asked for as a double and then as a float, since a look and feel may have filed
// it as either. A radius of zero or less counts as absent, because it would spoil the spacing in
// layoutIOs.
double entryRadius()
{
    double radius = 0.0;
    if (tc::ui::UIManager::instance().getProperty("Entry.radius", radius) && radius > 0.0)
        return radius;
    float narrow = 0.0f;
    if (tc::ui::UIManager::instance().getProperty("Entry.radius", narrow) && narrow > 0.0f)
        return narrow;
    return kDefaultEntryRadius;
}

}  // namespace

CorvaneEditor::CorvaneEditor(vardun::dsp::IHost* host, kel::processing::CorvanePlug* plugin)
    : m_plugin(plugin), m_host(host), m_alive(std::make_shared<int>(0))
{
}

CorvaneEditor::~CorvaneEditor()
{
    // A host that unloads without closing the editor: our windows still go, the plug-in object
    // (destroyed before us) is not touched.
    m_alive.reset();
    // Both tokens go before the windows are closed: the main window's close listener is tracked by
    // m_alive and would otherwise call back into an editor that is being destroyed.
    m_openToken.reset();
    try {
        if (m_view) {
            m_view->notifyDeactivated();
            kel::processing::CorvanePlug::unregisterView(m_view);
        }
        if (m_editorWindow)
            m_editorWindow->close();
        if (m_mainWindow && m_mainWindow->isOpen())
            m_mainWindow->close();
    } catch (const std::exception& error) {
        logLine(std::string("releasing the windows failed: ") + error.what());
    } catch (...) {
    }
    // The last instance is gone (the plug-in object goes before its editor): no scan thread may
    // outlive the module.
    if (kel::processing::CorvanePlug::getLiveInstanceCount() == 0)
        SetupCtrl::endScan();
}

// The returned lock must be kept in a variable for as long as the fields are used. Methods that
// hold it call others that take it again, as createMainView does with getOrCreateView.
std::unique_lock<CorvaneEditor::Lock> CorvaneEditor::lockFields()
{
    return vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, ".\\gui\\components\\CorvaneEditor", __LINE__);
}

// Reports the size from the settings, not that of an open window, so a host can ask before
// opening. The host receives a pointer to a member, which is valid only as long as the editor
// lives.
bool CorvaneEditor::getRect(platform::vst2::ERect** rect)
{
    if (rect == nullptr)
        return false;
    const auto& settings = com::Settings::instance();
    m_rect.top = 0;
    m_rect.left = 0;
    // The size is clamped before it is narrowed to 16 bits.
    m_rect.bottom = static_cast<std::int16_t>(com::Settings::clampEditorSize(settings.getEditorHeight()));
    m_rect.right = static_cast<std::int16_t>(com::Settings::clampEditorSize(settings.getEditorWidth()));
    *rect = &m_rect;
    return true;
}

// Opens the editor inside the host's window and returns whether it is open afterwards. An
// exception does not leave this method: a failed opening is undone, reported to the user and
// answered with false.
bool CorvaneEditor::open(void* parent)
{
    try {
        const tc::UILock::Guard uiLock;
        // A repeated open succeeds without looking at the parent, so the editor stays in the
        // window it was first given.
        if (isOpen())
            return true;
        if (parent == nullptr) {
            logLine("open without a parent window refused");
            return false;
        }
        // The first thread to claim the toolkit owns its windows; opening from a second one is
        // refused rather than letting two threads work on them.
        if (!tc::WindowToolkit::getDefaultToolkit()->claimWindowThread()) {
            logLine("open refused: the editor's windows live on another thread");
            return false;
        }
        m_systemWindow = parent;
        std::string failure;
        try {
            createMainView(parent);
            return true;
        } catch (const std::exception& error) {
            failure = std::string("Could'nt create main view: ") + error.what();
        } catch (...) {
            failure = "Could'nt create main view: unkown error.";
        }
        // Nothing stays open: the next open starts afresh.
        m_systemWindow = nullptr;
        releaseWindows();
        showWarningBox("Error", failure);
    } catch (...) {
        m_systemWindow = nullptr;
    }
    return false;
}

// Builds the window before the view, because setMainView puts the view into the content pane of
// m_editorWindow. An exception from here leaves partly filled members, which open clears through
// releaseWindows.
void CorvaneEditor::createMainView(void* parent)
{
    const auto& settings = com::Settings::instance();
    const double width = settings.getEditorWidth();
    const double height = settings.getEditorHeight();
    {
        auto guard = lockFields();
        // A new token for each opening: releaseWindows drops it, so a start-up script queued by an
        // opening that has since closed does not run in the next one.
        m_openToken = std::make_shared<int>(0);
        createNestedWindow(parent, width, height);
        setMainView(getOrCreateView());
    }
    // The field lock is released by now, so listeners of the event are not called under it. The UI
    // lock taken in open is still held.
    m_editorWindow->validate();
    fireEvent(static_cast<void*>(this), ViewIsReadyEvent{});
}

void CorvaneEditor::createNestedWindow(void* parent, double width, double height)
{
    // On X11 the host's pointer is not an address but carries the window id itself, hence the cast
    // to an integer.
    const auto handle = reinterpret_cast<unsigned long>(parent);
    auto window = tc::WindowToolkit::getDefaultToolkit()->createNestedWindow(vardun::com::ArbitraryType::create(handle),
                                                                             Rectangle(0, 0, width, height));
    if (!window)
        throw IllegalStateException("no window nested in the host's", kSource, std::to_string(__LINE__));
    // A fresh circuit look and feel per editor window: two instances never share delegates.
    tc::ui::UIManager::instance().installLookAndFeel(window->getRootPane(), ui::KelLookAndFeel::create());
    window->getContentPane()->setLayout(tc::BorderLayout::create());
    m_editorWindow = window;
}

// Chooses what an opening shows: the view already there, then the stored text, then a new circuit
// view. A view comes back registered with the plug-in but not yet in a window; setMainView does
// that.
CorvaneEditor::ViewPtr CorvaneEditor::getOrCreateView()
{
    auto guard = lockFields();
    if (m_view)
        return m_view;
    bool unreadable = false;
    // A state handed over while the editor was closed replaces the text of the last closing, so it
    // has to be taken before m_storedViewState is looked at.
    takePendingViewState();
    if (!m_storedViewState.empty()) {
        ViewPtr view;
        try {
            // The text may come from a chunk: read with the checking reader.
            std::istringstream in(m_storedViewState);
            kel::processing::StateInputArchive archive(in);
            view = loadView(archive, m_storedViewStateVersion);
        } catch (const std::exception& error) {
            logLine(std::string("the stored view could not be read: ") + error.what());
        }
        // The text is dropped whether or not it could be read, so a damaged one is tried once and
        // does not spoil later openings.
        m_storedViewState.clear();
        if (view)
            return view;
        unreadable = true;
    }
    auto view = createView();
    if (unreadable)
        view->showWarning("the stored circuit could not be read: a new one is shown");
    return view;
}

CorvaneEditor::ViewPtr CorvaneEditor::createView()
{
    // A map closed by a save whose view is gone: the new view starts without pairs.
    if (m_plugin != nullptr)
        if (const auto& map = m_plugin->getViewModelMap())
            map->reopen();
    auto view = KelCircuidView::create();
    if (!view)
        throw IllegalStateException("view creation failed.", kSource, std::to_string(__LINE__));
    // Registration ties the view to this instance. It comes before the entries and exits are made,
    // because their controller pairs them with this instance's graph.
    if (m_plugin != nullptr)
        m_plugin->registerView(view);
    addIOComponents(view);
    return view;
}

void CorvaneEditor::addIOComponents(const ViewPtr& view)
{
    if (m_plugin == nullptr)
        return;
    // The controller pairs each with the graph's entry or exit, so a line drawn between them
    // connects the graph.
    IKelControl::Components entries;
    IKelControl::Components exits;
    getControlForComponent(view)->createIOComponents(view, entries, exits);
    const auto named = [](const IKelControl::Components& components, const std::string& prefix) {
        ComponentList list;
        for (const auto& component : components)
            if (auto io = std::dynamic_pointer_cast<KelComponent>(component)) {
                // The number comes from the components kept so far, so one that is skipped leaves
                // no gap: "in 1", "in 2".
                io->setName(prefix + std::to_string(list.size() + 1));
                list.push_back(io);
            }
        return list;
    };
    const ComponentList inputs = named(entries, "in ");
    const ComponentList outputs = named(exits, "out ");
    const auto& settings = com::Settings::instance();
    const auto position = view->getViewport()->getViewPosition();
    layoutIOs(inputs, outputs, position.x, position.y, settings.getEditorWidth(), settings.getEditorHeight(),
              entryRadius());
}

// Places the inputs in a row along the top of the visible part and the outputs in a row near its
// bottom, each centred by the number of components. With radius 20, size 800 by 600 and the view
// at 0,0 the step is 80: two inputs stand at x 320 and 400 with y 0, and two outputs at the same x
// with y 500. An empty list places nothing, while a null entry keeps its place in the row.
void CorvaneEditor::layoutIOs(const ComponentList& inputs, const ComponentList& outputs, double vx, double vy,
                              double width, double height, double radius)
{
    const double step = radius + 60.0;
    const auto row = [&](const ComponentList& components, double y) {
        const double count = static_cast<double>(components.size());
        const double left = vx + (width / 2.0 - step * count / 2.0);
        for (std::size_t i = 0; i < components.size(); ++i)
            if (components[i])
                components[i]->setLocation(vardun::tavik::Point2D(left + static_cast<double>(i) * step, y));
    };
    row(inputs, vy);
    row(outputs, vy + height - 2.0 * radius - 60.0);
}

void CorvaneEditor::showMissingParts(const ViewPtr& view)
{
    if (m_plugin == nullptr || !view)
        return;
    // The view is not laid out yet: the part the user will see is the editor's size at the view
    // position, as for the IO components.
    const auto& settings = com::Settings::instance();
    const auto position = view->getViewport()->getViewPosition();
    // A failure here is only logged: the view is already in the window and stays usable with the
    // parts it has.
    try {
        const auto added = CircuitViewBuilder::showMissing(
            view, vardun::tavik::Rectangle(position.x, position.y, settings.getEditorWidth(), settings.getEditorHeight()));
        if (added.nodes + added.connections + added.knobs > 0)
            logLine("the circuit's view lacked " + std::to_string(added.nodes) + " nodes, " +
                    std::to_string(added.knobs) + " knobs and " + std::to_string(added.connections) +
                    " connections: they were added");
    } catch (const std::exception& error) {
        logLine(std::string("showing the circuit's parts failed: ") + error.what());
    }
}

CorvaneEditor::ViewPtr CorvaneEditor::getMainView() const
{
    auto guard = vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, ".\\gui\\components\\CorvaneEditor", __LINE__);
    return m_view;
}

// Swaps the shown view: the old one is deactivated and taken out before the new one is laid out.
// Callers hold the field lock. The old view stays registered with the plug-in; replaceMainView
// ends that registration.
void CorvaneEditor::setMainView(const ViewPtr& view)
{
    if (view == m_view)
        return;
    auto old = m_view;
    if (old)
        old->notifyDeactivated();
    m_view = view;
    if (view)
        view->notifyActivated();
    if (m_editorWindow) {
        auto content = m_editorWindow->getContentPane();
        if (old)
            content->remove(old);
        if (view)
            content->add(view, tc::BorderLayout::CENTER);
        content->validate();
        // In the window the components have their delegates, and so their sizes, to be placed by.
        showMissingParts(view);
        content->redraw();
    }
    if (view) {
        // The callback holds a bare pointer to this editor, which is why releaseWindows clears it.
        view->setResizeCallback([this](int width, int height) { onViewResize(width, height); });
        // The script is put off until this opening is through and the window thread pumps again.
        // Each view shown while the token exists queues a run, so a replaced view gets its script
        // too.
        if (m_openToken)
            tc::WindowToolkit::getDefaultToolkit()->invokeLater([this] { runInitScript(); }, 50, m_openToken);
    }
}

void CorvaneEditor::onViewResize(int width, int height)
{
    bool resized = false;
    if (m_host != nullptr) {
        // The host may wait for its own lock, held by a thread that waits for our UI lock.
        const tc::UILock::Release release;
        resized = m_host->sizeWindow(width, height);
    }
    if (resized)
        return;
    // Reached when there is no host or the host declined: the windows are then resized directly.
    resizeHostWindows(m_editorWindow, width, height);
}

void CorvaneEditor::runInitScript()
{
    try {
        auto guard = lockFields();
        // The editor may have closed or lost its view between queueing and running, so both are
        // checked again under the lock.
        if (!isOpen() || !m_view)
            return;
        const auto& settings = com::Settings::instance();
        // The view's script controller runs the file; a view without one runs nothing.
        if (auto controller = kel::processing::getScriptCtrlForComponent(m_view))
            controller->runInitScript(settings.getInitScriptPath(), settings.getBaseFolder() + "/scripts");
    } catch (const std::exception& error) {
        logLine(std::string("start-up script: ") + error.what());
    } catch (...) {
        logLine("start-up script failed");
    }
}

std::shared_ptr<tc::AComponent> CorvaneEditor::getScriptView()
{
    return getMainView();
}

// ---- what the script functions ask of the editor ---------------------------------------------------

void CorvaneEditor::openMainWindow()
{
    // Scripts may call this from any thread, so the window is made on the window thread. The
    // m_alive token ties the queued call to the editor's life.
    tc::WindowToolkit::getDefaultToolkit()->invokeLater(
        [this] {
            try {
                createMainWindow();
            } catch (const std::exception& error) {
                logLine(std::string("opening the main window failed: ") + error.what());
            }
        },
        0, m_alive);
}

void CorvaneEditor::setExitOnClose(bool on)
{
    // The flag is stored at once and the queued call reads it again instead of capturing the
    // argument, so after several quick calls the last value wins. A main window made later takes
    // it in createMainWindow.
    m_exitOnClose.store(on);
    tc::WindowToolkit::getDefaultToolkit()->invokeLater(
        [this] {
            if (m_mainWindow)
                m_mainWindow->setExitOnClose(m_exitOnClose.load());
        },
        0, m_alive);
}

void CorvaneEditor::openSceneBrowser(const std::string& path)
{
    if (auto view = getMainView())
        getControlForComponent(view)->showSceneBrowser(view, path);
}

void CorvaneEditor::openSetup()
{
    if (auto view = getMainView())
        getControlForComponent(view)->showSetupWindow(view);
}

void CorvaneEditor::openAbout()
{
    if (auto view = getMainView())
        getControlForComponent(view)->showAboutWindow(view);
}

// Without an editor window the answer is false, so close goes straight to closeNow, which finds
// nothing to do.
bool CorvaneEditor::isOffWindowThread() const
{
    auto guard = vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, ".\\gui\\components\\CorvaneEditor", __LINE__);
    return m_editorWindow && m_editorWindow->getThreadId() != std::this_thread::get_id();
}

void CorvaneEditor::close()
{
    try {
        if (isOffWindowThread()) {
            // Xlib belongs to the window thread: a script's close from elsewhere is done there.
            tc::WindowToolkit::getDefaultToolkit()->invokeLater([this] { closeNow(); }, 0, m_alive);
            return;
        }
    } catch (...) {
        logLine("closing failed");
        return;
    }
    closeNow();
}

// Writes the view to text and releases the windows, in that order, since the view is gone
// afterwards. A failed save does not keep the windows open: the message is held back until they
// are released. Must run on the window thread; close sees to that.
void CorvaneEditor::closeNow()
{
    try {
        const tc::UILock::Guard uiLock;
        if (!isOpen() || !m_view)
            return;
        m_systemWindow = nullptr;
        std::string failure;
        try {
            auto guard = lockFields();
            std::ostringstream text;
            {
                // The archive completes its output when it is destroyed, so this scope has to end
                // before the text is taken from the stream.
                boost::archive::text_oarchive archive(text);
                saveView(archive, m_view);
            }
            m_storedViewState = text.str();
            m_storedViewStateVersion = kViewStateVersion;
            // Also kept under the hand-over mutex, where getLastViewState can read it without
            // waiting for the field lock.
            remember(m_storedViewState, kViewStateVersion);
        } catch (const std::exception& error) {
            failure = std::string("closing main view failed: ") + error.what();
        } catch (...) {
            failure = "closing main view failed: unkown error.";
        }
        releaseWindows();
        if (!failure.empty())
            showWarningBox("Error", failure);
    } catch (...) {
        logLine("closing failed");
    }
}

// Used both after a normal closing and after a failed opening, so each part may be missing. It
// must not throw, because open and closeNow still have a message to show after it.
void CorvaneEditor::releaseWindows() noexcept
{
    m_openToken.reset();
    // The members are emptied before anything is closed. Closing the main window can bring its
    // listener back into closeNow, which then finds no view and returns.
    auto view = std::move(m_view);
    auto window = std::move(m_editorWindow);
    m_view.reset();
    m_editorWindow.reset();
    try {
        if (view) {
            // The windows the view opened (plug-in editors, script logs, browsers, details) are
            // pumped only while the host idles our editor: left open, they would neither paint
            // nor close. They are bound to the view and go with it.
            view->notifyDeactivated();
            kel::processing::CorvanePlug::unregisterView(view);
            view->setResizeCallback({});
        }
        if (window)
            window->close();
        if (m_mainWindow && m_mainWindow->isOpen())
            m_mainWindow->close();
    } catch (const std::exception& error) {
        logLine(std::string("releasing the windows failed: ") + error.what());
    } catch (...) {
        logLine("releasing the windows failed");
    }
}

// The host's regular call drives the toolkit: queued calls and window events are handled in this
// pump. If the windows belong to another thread, this call does nothing.
void CorvaneEditor::idle()
{
    try {
        auto* toolkit = tc::WindowToolkit::getDefaultToolkit();
        if (toolkit->claimWindowThread())
            toolkit->pump();
    } catch (const std::exception& error) {
        logLine(std::string("idle: ") + error.what());
    } catch (...) {
    }
}

void CorvaneEditor::createMainWindow()
{
    const auto& settings = com::Settings::instance();
    // The frame is made once and kept after closing, so the listeners are added only once. Size,
    // title and the exit flag are set again at each opening.
    if (!m_mainWindow) {
        m_mainWindow = tc::FramedWindow::create(tc::Window::Ptr());
        m_mainWindow->getContentPane()->setOpaque(false);
        if (auto impl = m_mainWindow->getWindowImpl())
            impl->setFlag(tc::WindowFlags::WND_NO_PAINT, true);
        // The frame's native window plays the part of the host's window: once it is open, the
        // editor nests itself in it as it would in a host.
        m_mainWindow->addTrackedOnOpenListener(
            [this](void*, const tc::OnOpenEvent&) {
                m_mainWindowOpen = true;
                if (auto impl = m_mainWindow ? m_mainWindow->getWindowImpl() : nullptr)
                    open(impl->getNativeHandle());
            },
            m_alive);
        // A person closing the frame closes the editor in it.
        m_mainWindow->addTrackedOnCloseListener(
            [this](void*, const tc::OnCloseEvent&) {
                m_mainWindowOpen = false;
                closeNow();
            },
            m_alive);
    }
    m_mainWindow->setExitOnClose(m_exitOnClose.load());
    m_mainWindow->setWindowBounds(Rectangle(0, 100, settings.getEditorWidth(), settings.getEditorHeight()));
    m_mainWindow->setTitle("Corvane " + buildVersionString());
    m_mainWindow->open();
}

// Writes types, model map, view and view state in the order in which loadView reads them; a change
// to one needs the same change in the other. A null view writes nothing at all. Failures leave as
// IllegalStateException with the cause in the text.
void CorvaneEditor::saveView(boost::archive::text_oarchive& archive, const ViewPtr& view)
{
    if (!view)
        return;
    try {
        // The same classes, in the same order, as the view part of the plug-in's state.
        registerViewArchiveTypes(archive, kViewStateVersion);
        // The map of the instance the view is registered with (the state writer swaps a copy in).
        if (const auto map = kel::gui::getViewModelMapForComponent(view)) {
            map->lock(archive);
        } else {
            // An empty list holds the map's place, so that the reader finds the view where it
            // expects it.
            const std::list<ViewModelMap::ViewPtr> none;
            archive << none;
        }
        archive << view;
        view->saveViewState(archive);
    } catch (const std::exception& error) {
        throw IllegalStateException(std::string("serialization of view failed: ") + error.what(), kSource,
                                    std::to_string(__LINE__));
    } catch (...) {
        throw IllegalStateException("serialization of view failed.", kSource, std::to_string(__LINE__));
    }
}

// Reads what saveView wrote and returns a registered view that is not yet shown, or null.
// Exceptions are logged here and not passed on, so callers only test the pointer. The version
// selects the class registration that matches the text.
CorvaneEditor::ViewPtr CorvaneEditor::loadView(boost::archive::text_iarchive& archive, int version)
{
    ViewPtr view;
    try {
        registerViewArchiveTypes(archive, version);
        const auto map = m_plugin != nullptr ? m_plugin->getViewModelMap() : nullptr;
        // Only a map locked by an earlier save still holds models to pair with the views being
        // read.
        if (map && map->isLocked()) {
            map->unlock(archive);
        } else {
            // No models kept for these views: the components are shown without pairs.
            std::list<ViewModelMap::ViewPtr> views;
            archive >> views;
        }
        archive >> view;
        if (!view)
            throw IllegalStateException("view state without a view", kSource, std::to_string(__LINE__));
        // The view is registered before its state is loaded, because preparing its components goes
        // through the controller, which works on the instance's circuit.
        if (m_plugin != nullptr)
            m_plugin->registerView(view);
        view->loadViewState(archive, [](const ViewPtr& shown, const IKelControl::ComponentPtr& component) {
            getControlForComponent(shown)->prepareComponent(shown, component);
        });
        return view;
    } catch (const std::exception& error) {
        logLine(std::string("loading the view failed: ") + error.what());
    } catch (...) {
        logLine("loading the view failed");
    }
    // A failure after the registration must undo it, or the plug-in would go on listing a view
    // nobody shows.
    if (view)
        kel::processing::CorvanePlug::unregisterView(view);
    return {};
}

std::string CorvaneEditor::getStoredViewState() const
{
    auto guard = vardun::com::timedLock(m_lock, vardun::com::kLockWaitDefault, ".\\gui\\components\\CorvaneEditor", __LINE__);
    return m_storedViewState;
}

// Sets what the next opening shows; a view that is open now is not changed. A state still pending
// from showViewStateLater takes precedence at that opening.
void CorvaneEditor::setStoredViewState(const std::string& text, int version)
{
    auto guard = lockFields();
    m_storedViewState = text;
    m_storedViewStateVersion = version;
    remember(text, version);
}

// Text and version change under one lock, so getLastViewState cannot pair a text with the version
// of another.
void CorvaneEditor::remember(const std::string& text, int version)
{
    const std::lock_guard lock(m_handOverMutex);
    m_lastViewState = text;
    m_lastViewStateVersion = version;
}

// Moves a handed-over state into the stored one and tells whether there was one. The caller must
// hold the field lock, since the stored members are written outside the hand-over mutex. An empty
// text counts as handed over too, and showViewStateLater depends on that difference.
bool CorvaneEditor::takePendingViewState()
{
    std::optional<std::pair<std::string, int>> pending;
    {
        const std::lock_guard lock(m_handOverMutex);
        pending.swap(m_pendingViewState);
    }
    if (!pending)
        return false;
    m_storedViewState = std::move(pending->first);
    m_storedViewStateVersion = pending->second;
    return true;
}

// Lets a caller hold the view state over several calls with its own limit on the wait. The methods
// that lock again inside can still be called by the thread holding it.
CorvaneEditor::ViewStateLock CorvaneEditor::lockViewState(std::int64_t microseconds)
{
    return vardun::com::timedLock(m_lock, microseconds, ".\\gui\\components\\CorvaneEditor", __LINE__);
}

void CorvaneEditor::saveMainView(boost::archive::text_oarchive& archive)
{
    auto guard = lockFields();
    saveView(archive, m_view);
}

// The new view is read completely before the old one is touched, so a failed load returns false
// and leaves the current view on screen.
bool CorvaneEditor::loadMainView(boost::archive::text_iarchive& archive, int version)
{
    auto guard = lockFields();
    auto view = loadView(archive, version);
    if (!view)
        return false;
    replaceMainView(view);
    return true;
}

void CorvaneEditor::showNewMainView()
{
    auto guard = lockFields();
    if (!isOpen())
        return;
    replaceMainView(createView());
}

// The old view is unregistered only after setMainView has deactivated it and taken it out of the
// window. Showing the same view again must not unregister it.
void CorvaneEditor::replaceMainView(const ViewPtr& view)
{
    auto old = m_view;
    setMainView(view);
    if (old && old != view)
        kel::processing::CorvanePlug::unregisterView(old);
}

// Takes only the hand-over mutex, which is held for short copies, so a caller does not wait for a
// window thread that is busy under the field lock.
std::string CorvaneEditor::getLastViewState(int& version) const
{
    const std::lock_guard lock(m_handOverMutex);
    version = m_lastViewStateVersion;
    return m_lastViewState;
}

// Reads a kept text into a temporary view and writes it out again in the current format, without
// showing it. An empty result means it could not be done. The temporary view is registered by
// loadView, so each way out after a successful load has to unregister it.
std::string CorvaneEditor::rewriteViewState(const std::string& text, int version)
{
    auto guard = lockFields();
    ViewPtr view;
    try {
        std::istringstream in(text);
        kel::processing::StateInputArchive archive(in);
        view = loadView(archive, version);
        if (!view)
            return {};
        std::ostringstream out;
        {
            boost::archive::text_oarchive rewritten(out);
            saveView(rewritten, view);
        }
        kel::processing::CorvanePlug::unregisterView(view);
        return out.str();
    } catch (const std::exception& error) {
        logLine(std::string("the kept view could not be written again: ") + error.what());
    }
    if (view)
        kel::processing::CorvanePlug::unregisterView(view);
    return {};
}

// Can be called from any thread: it only files the state and queues the display, without waiting
// for the UI or field lock. A second call before the window thread's pass replaces the first
// state; the first queued call then shows the newer one, and the second finds nothing left to do.
void CorvaneEditor::showViewStateLater(const std::string& text, int version)
{
    {
        const std::lock_guard lock(m_handOverMutex);
        m_pendingViewState.emplace(text, version);
        m_lastViewState = text;
        m_lastViewStateVersion = version;
    }
    // Closed, the next opening takes it; open, the window thread shows it at its next pass.
    tc::WindowToolkit::getDefaultToolkit()->invokeLater(
        [this] {
            try {
                const tc::UILock::Guard uiLock;
                auto guard = lockFields();
                if (!isOpen())
                    return;
                const bool handed = takePendingViewState();
                // Empty text has two meanings. If it was just handed over, the state had no view
                // part and a new view is made; if nothing was handed over, an opening or an
                // earlier pass has already taken it and the current view stays.
                if (m_storedViewState.empty()) {
                    // A state without its view part: its circuit is shown in a view of its own.
                    if (handed)
                        showNewMainView();
                    return;
                }
                std::istringstream in(m_storedViewState);
                kel::processing::StateInputArchive archive(in);
                const int version = m_storedViewStateVersion;
                // The stream has its own copy, so the member can be cleared before loading, and a
                // text that fails is not tried again at the next opening.
                m_storedViewState.clear();
                loadMainView(archive, version);
            } catch (const std::exception& error) {
                logLine(std::string("showing the loaded view failed: ") + error.what());
            }
        },
        0, m_alive);
}

}  // namespace kel::gui::components
