#pragma once
// Popup menus described by a script: a table whose values are entry tables. An entry has a "name"
// text, optionally an "action" text (Lua code run when the entry is chosen) and optionally a table
// of entry tables (a submenu); a name alone makes a label, an entry without a name adds nothing.
// What runs an action is the caller's: it gets the action text of the chosen entry.
//
// Threads: window thread (the menus are toolkit components). The table is read from the stack of
// the state that runs the calling script.

#include <functional>
#include <memory>
#include <string>

struct lua_State;

namespace vardun::tavik::components {
class PopupMenu;
}

namespace kel::scripts {

class ScriptMenu {
public:
    /// Called with the action text of a chosen entry.
    using ActionRunner = std::function<void(const std::string& action)>;

    /// A new popup menu (without invoker) built from the description on top of the stack;
    /// std::runtime_error "invalid value" when it is no table. The stack is left as found.
    static std::shared_ptr<vardun::tavik::components::PopupMenu> build(lua_State* L, const ActionRunner& runner);

private:
    /// Builds the entry table on top of the stack into `menu`.
    static void buildEntry(lua_State* L, vardun::tavik::components::PopupMenu& menu, const ActionRunner& runner);
};

}  // namespace kel::scripts
