#pragma once
// What the editor's script functions need of the plug-in's editor. The editor object implements it;
// the script controller finds it through the wrapper's editor (dynamic_cast) or is given it.
//
// Threads: getMainView on the window thread or under the editor's own guard; the window calls on
// the window thread; isOpen, openMainWindow and close from any thread (the editor posts what must
// run on its window thread).

#include <chrono>
#include <memory>
#include <string>

namespace vardun::tavik::components {
class AComponent;
}

namespace kel::scripts {

class IScriptEditor {
public:
    virtual ~IScriptEditor() = default;

    /// The circuit view the editor shows; empty while it shows none.
    virtual std::shared_ptr<vardun::tavik::components::AComponent> getMainView() = 0;
    /// Whether the editor is open, in a host's window or in its own main window.
    virtual bool isOpen() = 0;
    /// Opens the editor in its own main window (created on first use). Returns at once.
    virtual void openMainWindow() = 0;
    /// Whether the editor's own main window exists and is open.
    virtual bool isMainWindowOpen() = 0;
    /// Closes the editor (keeping its view's state) and its windows. Returns at once.
    virtual void close() = 0;
    /// Whether closing the main window ends its thread's message loop.
    virtual void setExitOnClose(bool on) = 0;
    /// The circuit controller's windows for the view.
    virtual void openSceneBrowser(const std::string& path) = 0;
    virtual void openSetup() = 0;
    virtual void openAbout() = 0;
};

}  // namespace kel::scripts
