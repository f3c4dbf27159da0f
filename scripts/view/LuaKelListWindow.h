#pragma once
// The script list window: a list of texts filling a framed window and a row of buttons below it.
// Scripts fill the list (add posts its rows to the window thread, 50 ms later), read the selection
// and attach Lua code to buttons, to selection changes and to the closing of the window.
// Positions count from 1; 0 stands for no selection.
//
// Threads: as LuaKelWindow; listeners run on the window thread under the state's lock.

#include <memory>

#include "scripts/view/LuaKelListWindowBase.h"
#include "vardun/tavik/components/lists/List.h"

namespace vardun::tavik::components {
class Panel;
class ScrollPane;
}  // namespace vardun::tavik::components

namespace kel::scripts {

class LuaKelListWindow : public LuaKelListWindowBase {
public:
    using ListPtr = std::shared_ptr<vardun::tavik::components::List<std::string>>;
    static constexpr int kAddDelay = 50;

    /// A new list window object bound into `L` ("list_window", its table on top of the stack) with
    /// its window made under `parent`; exceptions of the window's creation pass on.
    static std::shared_ptr<LuaKelListWindow> create(lua_State* L, const ParentPtr& parent);
    ~LuaKelListWindow() override;

    void add(lua_State* L, const std::string& text) override;
    void remove(lua_State* L, const std::string& text) override;
    std::string getSelection(lua_State* L) override;
    int getNumElements(lua_State* L) override;
    std::string getElementAt(lua_State* L, int position) override;
    void addButton(lua_State* L, const std::string& label, const std::string& code) override;
    void addSelectionListener(lua_State* L, const std::string& code) override;
    int getSelectedIndex(lua_State* L) override;
    void removeElementAt(lua_State* L, int position) override;

    /// The window with the list in its centre and the button panel south.
    void createWindow(const ParentPtr& parent) override;
    /// A new, empty button panel, kept as the button panel.
    virtual std::shared_ptr<vardun::tavik::components::Panel> createButtonPanel();

    /// Appends one row per line of `text` (window thread).
    void addElements(const std::string& text);

    ListPtr getList() const { return m_list; }
    std::shared_ptr<vardun::tavik::components::Panel> getButtonPanel() const { return m_buttonPanel; }

private:
    LuaKelListWindow() = default;
    ListPtr requireList() const;

    std::shared_ptr<vardun::tavik::components::ScrollPane> m_scrollPane;
    std::shared_ptr<vardun::tavik::components::Panel> m_buttonPanel;
    ListPtr m_list;
};

}  // namespace kel::scripts
