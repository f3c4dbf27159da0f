#pragma once
// The record that every node of a browser tree carries: its label, the circuit component it stands
// for (weakly, with the component's address as an identity key), the node's action, the callbacks
// that show and drag a parameter value in its cell, and its kind, which selects the icon and decides
// whether selecting the node runs its action at once (a folder) or arms the window's action button.
// A value type: tree nodes, list entries and the selection path each hold their own copy.
// Window thread only.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "vardun/com/ArbitraryType.h"

namespace vardun::tavik {
class ISurface;
}
namespace vardun::tavik::components {
class AComponent;
}

namespace kel::gui::components {

class BrowserCellLabel;

/// The kind texts of browser nodes.
struct BrowserKind {
    static const std::string folder;
    static const std::string historyFolder;
    static const std::string standard;  // "default"
    static const std::string plugin;
    static const std::string preset;
    static const std::string processor;
    static const std::string parameter;
    static const std::string addContent;
    static const std::string pluginInstrument;
};

class BrowserNodeData {
public:
    using ActionResult = vardun::com::ArbitraryType::Ptr;
    using Action = std::function<ActionResult()>;
    /// Called with the cell label of the browser's lists, already filled for this node.
    using DrawCell = std::function<void(const std::shared_ptr<BrowserCellLabel>&)>;
    using DragValue = std::function<void(float)>;

    /// Kind "default".
    explicit BrowserNodeData(const std::string& name);
    /// Kind "folder" when `folder` is set, else "default".
    BrowserNodeData(const std::string& name, bool folder, Action action);
    BrowserNodeData(const std::string& name, const std::string& kind, Action action);
    /// A literal kind would otherwise choose the folder-flag constructor (pointer to bool).
    BrowserNodeData(const std::string& name, const char* kind, Action action)
        : BrowserNodeData(name, std::string(kind), std::move(action))
    {
    }

    /// The action's result, or empty without an action. Exceptions of the action pass through.
    ActionResult runAction() const;

    /// Sets `component` and `componentKey` (the address as a stream writes a pointer).
    void setComponent(const std::shared_ptr<vardun::tavik::components::AComponent>& component);
    static std::string keyOf(const void* address);

    /// Names, kinds and component keys equal; the callables are not compared.
    bool operator==(const BrowserNodeData& other) const;

    std::string name;
    std::weak_ptr<vardun::tavik::components::AComponent> component;
    std::string componentKey;
    DrawCell onDrawCell;
    DragValue onDragValue;
    Action action;
    std::string kind;
    std::string actionText;
    std::string info;
    bool isFolder = false;

private:
    void computeFolder();
};

/// Writes the name (the column browser finds paths by the nodes' texts).
std::ostream& operator<<(std::ostream& out, const BrowserNodeData& node);

/// The image filed under "KelBrowser." + kind + ".image", or empty.
std::shared_ptr<vardun::tavik::ISurface> getBrowserImage(const std::string& kind);

}  // namespace kel::gui::components
