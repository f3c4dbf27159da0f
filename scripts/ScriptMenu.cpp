#include "scripts/ScriptMenu.h"

#include <stdexcept>

#include "gui/components/circuit/view/KelMenuLabel.h"
#include "vardun/lua/Lua.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"

namespace kel::scripts {

namespace {

using vardun::tavik::components::Menu;
using vardun::tavik::components::MenuItem;
using vardun::tavik::components::PopupMenu;

/// Every table value of the table on top, built into `menu` by `entry` (Lua's traversal order).
template <class Entry>
void forEachEntry(lua_State* L, PopupMenu& menu, Entry&& entry)
{
    const int table = lua_absindex(L, -1);
    lua_pushnil(L);  // ... table nil
    while (lua_next(L, table) != 0) {  // ... table key value
        if (lua_type(L, -1) == LUA_TTABLE)
            entry(menu);
        lua_settop(L, -2);  // ... table key
    }
}

}  // namespace

std::shared_ptr<PopupMenu> ScriptMenu::build(lua_State* L, const ActionRunner& runner)
{
    auto menu = PopupMenu::create({});
    if (lua_type(L, -1) != LUA_TTABLE)
        throw std::runtime_error("invalid value");
    forEachEntry(L, *menu, [&](PopupMenu& into) { buildEntry(L, into, runner); });
    return menu;
}

void ScriptMenu::buildEntry(lua_State* L, PopupMenu& menu, const ActionRunner& runner)
{
    std::string name;
    std::string action;
    bool hasAction = false;
    std::shared_ptr<Menu> submenu;
    const int entry = lua_absindex(L, -1);
    lua_pushnil(L);  // ... entry nil
    while (lua_next(L, entry) != 0) {  // ... entry key value
        if (lua_type(L, -1) == LUA_TTABLE) {
            submenu = Menu::create();  // a later submenu table replaces an earlier one
            forEachEntry(L, *submenu->getPopupMenu(), [&](PopupMenu& into) { buildEntry(L, into, runner); });
        } else if (lua_type(L, -2) == LUA_TSTRING && lua_isstring(L, -1)) {
            const std::string key = lua_tostring(L, -2);
            if (key == "name") {
                name = lua_tostring(L, -1);  // a number value becomes its text
            } else if (key == "action") {
                action = lua_tostring(L, -1);
                hasAction = true;
            }
        }
        lua_settop(L, -2);  // ... entry key
    }
    if (name.empty())
        return;
    if (submenu) {
        submenu->setText(name);
        menu.add(submenu, -1);
    } else if (hasAction) {
        auto item = MenuItem::create(name);
        item->action = [runner, action] { runner(action); };
        menu.add(item, -1);
    } else {
        auto label = gui::components::KelMenuLabel::create();
        label->setText(name);
        menu.add(label, -1);
    }
}

}  // namespace kel::scripts
