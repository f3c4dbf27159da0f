#pragma once
// The script view of the circuit ("kel.view" of the editor's state): one object per editor state
// that stands for the circuit view the editor shows at the moment of each call (it holds the editor
// and asks it every time). It finds, creates, connects, selects, packs and removes circuit objects,
// reads and moves the visible part, resizes the editor, gives the circuit a context menu or shows a
// menu of its own, opens list windows and calls global Lua functions on view events.
//
// Threads: every method touches the circuit view and refuses any thread but the view's window
// thread (timer code uses runOnUIThread). Menu actions and view events arrive on the window thread
// and enter the state from the program (ScriptEntry). The listener names are guarded.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "scripts/view/LuaKelViewBase.h"

namespace vardun::tavik::components {
class AComponent;
}

namespace kel::gui {
class IViewModelMap;
namespace components {
class KelCircuidView;
class KelComponent;
struct KelCircuidViewEvent;
}  // namespace components
}  // namespace kel::gui

namespace kel::scripts {

class IScriptEditor;

/// Whether a component type name (its address without argument and counts) matches a script's type
/// pattern: "kel.gui." + the pattern, "*" standing for any run of characters, every other character
/// literal. The whole name must match.
bool matchesTypePattern(const std::string& typeName, const std::string& pattern);

class LuaKelView : public LuaKelViewBase {
public:
    using ViewPtr = std::shared_ptr<gui::components::KelCircuidView>;
    using ComponentPtr = std::shared_ptr<gui::components::KelComponent>;
    using MapPtr = std::shared_ptr<gui::IViewModelMap>;

    /// A view object for `editor`, bound into `L` as "kelView" with its table left on top.
    static std::shared_ptr<LuaKelView> create(lua_State* L, IScriptEditor* editor);
    ~LuaKelView() override;

    Loki::NullType add(lua_State* L) override;
    void remove(lua_State* L) override;
    Loki::NullType getObjects(lua_State* L) override;
    Loki::NullType connect(lua_State* L) override;
    Loki::NullType addKnob(lua_State* L) override;
    Loki::NullType addHostKnob(lua_State* L, int index) override;
    Pair getLocation(lua_State* L) override;
    void setLocation(lua_State* L, float x, float y) override;
    Pair getSize(lua_State* L) override;
    void setSize(lua_State* L, float width, float height) override;
    Loki::NullType getEntry(lua_State* L) override;
    Loki::NullType getExit(lua_State* L) override;
    Loki::NullType getByName(lua_State* L, const std::string& name) override;
    Loki::NullType getByType(lua_State* L, const std::string& pattern) override;
    Loki::NullType getSelectedObjects(lua_State* L) override;
    void addViewListener(lua_State* L, const std::string& name) override;
    void removeViewListener(lua_State* L, const std::string& name) override;
    void setMenu(lua_State* L) override;
    Loki::NullType getContextObject(lua_State* L) override;
    Loki::NullType createListWindow(lua_State* L) override;
    void addToSelection(lua_State* L) override;
    void clearSelection(lua_State* L) override;
    void packSelection(lua_State* L, const std::string& name) override;
    void showMenu(lua_State* L) override;
    void closeMenu(lua_State* L) override;

    /// The editor's current circuit view, on its window thread: IllegalStateException "get: editor
    /// == NULL" / "get: view == NULL"; WindowThreadRequired on another thread.
    ViewPtr getView();

private:
    LuaKelView() = default;

    /// getView, failures as "view is not available: " + text.
    ViewPtr getViewOrRaise();
    static void pushScriptObject(lua_State* L, const MapPtr& map, const ComponentPtr& component);
    static void pushObjectTable(lua_State* L, const ViewPtr& view, const std::vector<ComponentPtr>& components);
    static std::vector<ComponentPtr> contentComponents(const ViewPtr& view);
    void pushIO(lua_State* L, bool entry);
    void addByTypeAddress(lua_State* L, const std::string& address);
    void addTable(lua_State* L);
    void addKnobWith(lua_State* L, bool host, int index);
    void onMenuAction(lua_State* L, const std::string& action);
    /// Runs a chosen entry's action while this object lives.
    std::function<void(const std::string&)> actionRunner(lua_State* L);
    void listenToView(lua_State* L);
    void onViewEvent(lua_State* L, const gui::components::KelCircuidViewEvent& event);

    IScriptEditor* m_editor = nullptr;
    std::mutex m_listenersGuard;
    std::vector<std::string> m_listenerNames;  // each once, in the order added
    std::weak_ptr<gui::components::KelCircuidView> m_listenedView;
};

}  // namespace kel::scripts
