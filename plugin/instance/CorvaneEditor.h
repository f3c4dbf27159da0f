#pragma once
// The plug-in's VST 2 editor: one per plug-in instance. On open it nests a toolkit window in the
// host's window, shows the circuit view (read back from the text kept at the last close, or a new
// view with the circuit's entries and exits laid out) and announces it with ViewIsReadyEvent. On
// close it keeps the view's state as text, so the next opening shows the same circuit, and lets the
// windows go at once: a host may unload the module right after. It can also open itself in a
// framed window of its own (createMainWindow). It is also the editor the script functions reach
// (scripts::IScriptEditor) and runs the script controller's start-up script once a view is shown.
//
// Threads: the host's window thread (open, idle, close), which is the toolkit's window thread; the
// state calls (saveView, loadView, setMainView) come from the host's state calls; the script
// functions from any thread (what must touch windows is posted to the window thread). The fields
// are guarded by a recursive timed lock (30 s). No exception leaves a host call.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include "gui/components/circuit/view/ViewIsReadyEvent.h"
#include "platform/vst2/AEffEditor.h"
#include "plugin/instance/ScriptEditorFace.h"
#include "plugin/instance/IViewStateEditor.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/dsp/IEditor.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

namespace vardun::dsp {
class IHost;
}
namespace kel::processing {
class CorvanePlug;
}

namespace kel::gui::components {

class KelCircuidView;
class KelComponent;

class CorvaneEditor : public platform::vst2::AEffEditor,
                      public vardun::dsp::IEditor,
                      public kel::processing::IViewStateEditor,
                      public vardun::com::events::EventSender<ViewIsReadyEvent>,
                      public detail::ScriptEditorFace {
public:
    using ViewPtr = std::shared_ptr<KelCircuidView>;
    using ComponentList = std::vector<std::shared_ptr<KelComponent>>;
    /// The archive version of the view state this build writes.
    static constexpr int kViewStateVersion = 3;

    /// `host` answers the size requests; `plugin` is the instance the views are registered with.
    CorvaneEditor(vardun::dsp::IHost* host, kel::processing::CorvanePlug* plugin);
    ~CorvaneEditor() override;

    // ---- the host's editor calls ---------------------------------------------------------------

    /// Top 0, left 0, bottom "editorHeight", right "editorWidth", read at every call.
    bool getRect(platform::vst2::ERect** rect) override;
    /// Opens the editor in `parent` (an X11 window id). True when open afterwards (also when it was);
    /// false when the opening failed (one box, nothing left open) or came from a second window thread.
    bool open(void* parent) override;
    /// Keeps the view's state as text, then lets the view and the windows go. Nothing when not open.
    /// Called off the window thread while our windows live there (a script's closeEditor), the close
    /// is posted to the window thread and this returns at once.
    void close() override;
    /// The host's idle time: one pass of the toolkit's pump (events, timers, redraws).
    void idle() override;
    /// Whether the editor is open, in a host's window or in its own main window. Any thread.
    bool isOpen() const noexcept override { return m_systemWindow.load() != nullptr; }
    bool isOpen() override { return m_systemWindow.load() != nullptr; }

    // ---- views and windows ----------------------------------------------------------------------

    /// The view shown; empty while closed.
    ViewPtr getMainView() const;
    /// The editor's own framed window; empty until createMainWindow made it.
    vardun::tavik::components::Window::Ptr getMainWindow() const { return m_mainWindow; }
    /// The window nested in the host's; empty while closed.
    vardun::tavik::components::Window::Ptr getEditorWindow() const { return m_editorWindow; }
    /// Opens the editor in a framed window of its own (made once, reused), sized from the settings.
    void createMainWindow();
    /// Makes `view` the shown view (nothing when it already is).
    void setMainView(const ViewPtr& view);

    // ---- what the script functions ask of the editor ----------------------------------------------

    /// Posts createMainWindow to the window thread. Any thread.
    void openMainWindow() override;
    /// Whether the own framed window is open. Any thread.
    bool isMainWindowOpen() override { return m_mainWindowOpen.load(); }
    /// Whether closing the own framed window ends its thread's message loop. Any thread.
    void setExitOnClose(bool on) override;
    /// The circuit controller's windows over the shown view; nothing while none is shown. Window thread.
    void openSceneBrowser(const std::string& path) override;
    void openSetup() override;
    void openAbout() override;

    // ---- view state -------------------------------------------------------------------------------

    /// Writes the view's state into `archive`: the archive types, the views of the view's view-model
    /// map (the map is locked: it keeps their models, to be stored beside the text), the view's own
    /// record, the components with their z orders. Nothing for an empty view. IllegalStateException
    /// "serialization of view failed: ..." on any failure.
    void saveView(boost::archive::text_oarchive& archive, const ViewPtr& view);
    /// Reads a view state written by saveView (of archive `version`) into a new view
    /// registered with the plug-in; the plug-in's locked map pairs the views again. Empty (and
    /// logged) when it cannot be read.
    ViewPtr loadView(boost::archive::text_iarchive& archive, int version);
    /// The text kept from the last close (or handed over by the state reader) and its version.
    std::string getStoredViewState() const;
    void setStoredViewState(const std::string& text, int version) override;

    // ---- the state writer and reader (any thread holding the UI lock) ----------------------------
    ViewStateLock lockViewState(std::int64_t microseconds) override;
    void saveMainView(boost::archive::text_oarchive& archive) override;
    bool loadMainView(boost::archive::text_iarchive& archive, int version) override;
    void showNewMainView() override;
    std::string getLastViewState(int& version) const override;
    std::string rewriteViewState(const std::string& text, int version) override;
    void showViewStateLater(const std::string& text, int version) override;

    /// The entries' and exits' places for a view whose visible part starts at (vx, vy) in an editor
    /// of `width` x `height`: a row centred along the top, a row centred near the bottom, `radius`
    /// + 60 apart. Signed, so a small editor puts them left of the view position rather than far right.
    static void layoutIOs(const ComponentList& inputs, const ComponentList& outputs, double vx, double vy,
                          double width, double height, double radius);

private:
    using Lock = std::recursive_timed_mutex;

    void createMainView(void* parent);
    void createNestedWindow(void* parent, double width, double height);
    ViewPtr getOrCreateView();
    /// A registered view with the entries and exits; the map is reopened for it first.
    ViewPtr createView();
    /// Shows `view` in place of the shown view, which is unregistered.
    void replaceMainView(const ViewPtr& view);
    /// Entries for the plug-in's input pairs and exits for its output pairs, laid out on `view`.
    void addIOComponents(const ViewPtr& view);
    /// Gives what the circuit holds but the view does not show its components (CircuitViewBuilder);
    /// run when the view is in the editor's window, whose look and feel sizes them.
    void showMissingParts(const ViewPtr& view);
    void onViewResize(int width, int height);
    /// The script controller's start-up script, on the window thread, under the editor's lock; nothing
    /// once the editor closed or when the view has no script controller.
    void runInitScript();
    std::shared_ptr<vardun::tavik::components::AComponent> getScriptView() override;
    /// True while the editor's window lives on another thread than the caller's.
    bool isOffWindowThread() const;
    void closeNow();
    /// Lets the view and the windows go; the view is unregistered. Never throws.
    void releaseWindows() noexcept;
    std::unique_lock<Lock> lockFields();

    vardun::tavik::components::FramedWindow::Ptr m_mainWindow;
    vardun::tavik::components::Window::Ptr m_editorWindow;
    ViewPtr m_view;
    std::string m_storedViewState;
    int m_storedViewStateVersion = kViewStateVersion;
    /// Moves a text handed over by showViewStateLater into the stored text; the fields' lock is held.
    /// True when there was one.
    bool takePendingViewState();
    void remember(const std::string& text, int version);

    // The last text written at close or handed over, kept after an opening used it (a save that
    // cannot reach the live view writes it), and a text handed over by a state thread that could not
    // wait for the window thread. Under their own short lock, never held while waiting: a state
    // thread reaches them even while the fields' lock is held elsewhere.
    mutable std::mutex m_handOverMutex;
    std::string m_lastViewState;
    int m_lastViewStateVersion = kViewStateVersion;
    std::optional<std::pair<std::string, int>> m_pendingViewState;
    mutable Lock m_lock;
    platform::vst2::ERect m_rect{};
    kel::processing::CorvanePlug* m_plugin = nullptr;
    vardun::dsp::IHost* m_host = nullptr;
    std::atomic<void*> m_systemWindow{nullptr};
    std::atomic<bool> m_mainWindowOpen{false};
    std::atomic<bool> m_exitOnClose{false};
    /// Lives while a view is shown: the posted start-up script is skipped once it has gone.
    std::shared_ptr<int> m_openToken;
    /// Lives as long as the editor: the main window's listeners end with it.
    std::shared_ptr<int> m_alive;
};

/// The wrapper's editor factory: a CorvaneEditor over the wrapper's host and plug-in object.
struct CreateCorvaneEditor {
    template <class Wrapper>
    static platform::vst2::AEffEditor* create(Wrapper& wrapper)
    {
        return new CorvaneEditor(static_cast<vardun::dsp::IHost*>(&wrapper),
                                 static_cast<typename Wrapper::PluginType*>(&wrapper));
    }
};

}  // namespace kel::gui::components
