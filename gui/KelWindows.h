#pragma once
// The extra windows the circuit controller opens for a circuit view: the scene browser, About, the
// details browsers of a processor and of a connection, and the main menu that opens the first ones.
// Every builder makes a new window over the outermost window holding the view; the toolkit's set of
// open windows keeps it alive, nothing here holds it. A builder given an expired (empty) view does
// nothing and answers empty. Window thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vardun::tavik::components {
class AComponent;
class PopupMenu;
class Window;
}  // namespace vardun::tavik::components

namespace kel::gui {

namespace components {
class KelCircuidView;
class KelComponent;
class KelMainBrowser;
}  // namespace components

/// Client property of a plug-in's circuit component: its editor window, held weakly.
inline constexpr const char* kPluginEditorKey = "plugin.editor";

using WindowsViewPtr = std::shared_ptr<components::KelCircuidView>;
using WindowsComponentPtr = std::shared_ptr<components::KelComponent>;
using WindowPtr = std::shared_ptr<vardun::tavik::components::Window>;

/// One entry of a menu built by buildMenu: its label and what choosing it runs.
struct MenuEntry {
    std::string label;
    std::function<void(const WindowsViewPtr&, const WindowsComponentPtr&)> action;
};
using MenuEntries = std::vector<MenuEntry>;

/// Closes `window` when `component` (when given) is about to leave the view and when the view is
/// deactivated (view event 6). Both listeners hold the window weakly and end with it.
void bindWindowToView(const std::weak_ptr<vardun::tavik::components::Window>& window, const WindowsViewPtr& view,
                      const WindowsComponentPtr& component);

/// The outermost window that holds `component`; empty when it is in none.
WindowPtr outermostWindow(const std::shared_ptr<vardun::tavik::components::AComponent>& component);

/// The scene browser for the view, open, titled "Scene Browser:", 800 x 400, closed with the view.
std::shared_ptr<components::KelMainBrowser> createSceneBrowser(const WindowsViewPtr& view, const WindowsComponentPtr&);
/// The About window over the view's window, open; a click into the circuit closes it.
void createAboutWindow(const WindowsViewPtr& view, const WindowsComponentPtr&);
/// The details browser windows, packed and open, without title and controller yet.
WindowPtr createProcessorBrowserWindow(const WindowsViewPtr& view, const WindowsComponentPtr&);
WindowPtr createConnectionBrowserWindow(const WindowsViewPtr& view, const WindowsComponentPtr&);
/// The scene browser, selecting `path` 100 ms after it opened; when it closes, its selection path
/// ("/"-joined names below the root) goes to the scene browser listener.
void openSceneBrowserAt(const WindowsViewPtr& view, const std::string& path);
/// Who hears the selection path of a scene browser opened by openSceneBrowserAt when it closes: the
/// script API sets it at start-up and remembers the text for its scripts. None at first. Any thread.
using SceneBrowserListener = void (*)(const std::string& selection);
void setSceneBrowserListener(SceneBrowserListener listener) noexcept;
/// A details window for a processor node (processor true) or a connection; closes with the view and
/// with the component.
void openDetailsWindow(const WindowsViewPtr& view, const WindowsComponentPtr& component, bool processor);

/// Appends "Modify Scene...", "Open Setup Dialog..." and "About...".
void fillMainMenu(const WindowsViewPtr& view, MenuEntries& entries);
/// A popup menu with one item per entry; each runs its action through the controller's action
/// wrapper with the view held weakly and an empty component.
std::shared_ptr<vardun::tavik::components::PopupMenu> buildMenu(const WindowsViewPtr& view, const MenuEntries& entries);

}  // namespace kel::gui
