#pragma once
// What the editor windows and the scripts use of a hosted plug-in beside its processor interface:
// its editor, its location and the messages its format implementation takes. The plug-in adapter
// forwards each operation to its hosted plug-in node.

#include <memory>
#include <string>

namespace vardun::tavik::components {
class AWindowImpl;
class Window;
}  // namespace vardun::tavik::components

namespace kel::processing {

class IPluginAdapter {
public:
    using WindowPtr = std::shared_ptr<vardun::tavik::components::Window>;

    /// Hands the editor's window to the hosted plug-in node.
    virtual void setEditorWindow(WindowPtr window) = 0;
    /// Opens the plug-in's editor inside the window. Window thread.
    virtual void openEditor(WindowPtr window) = 0;
    /// Closes the plug-in's editor in that window. Window thread.
    virtual void closeEditor(WindowPtr window) = 0;
    virtual bool hasEditor() const = 0;
    /// Idle time for the open editor. Window thread.
    virtual void idleEditor() = 0;
    /// True once the plug-in node has been opened (its format implementation exists).
    virtual bool isReady() const = 0;
    virtual std::string getName() const = 0;
    /// Module location and plug-in id (see makePluginLocation).
    virtual std::string getPluginLocation() const = 0;
    /// The native window of the editor that a bridged plug-in shows itself; empty otherwise.
    virtual std::shared_ptr<vardun::tavik::components::AWindowImpl> getBridgeWindow() const = 0;
    virtual bool isBridged() const = 0;
    virtual bool isScript() const = 0;
    /// Passes a message to the format implementation and returns its answer; "" when it takes none.
    virtual std::string sendMessage(const std::string& message) = 0;

protected:
    // Not deleted through this interface: the adapter lives in a shared pointer to its own class.
    ~IPluginAdapter() = default;
};

}  // namespace kel::processing
