#pragma once
// The script object of a framed top-level window with the circuit's look: open, place, size, title,
// close, and Lua code run when it closes. Scripts obtain list windows only (LuaKelListWindow).
//
// Threads: the window thread, the thread that made the window; any other gets the window-thread
// rule's error. A table collected on another thread posts the window's close to the window thread.

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "scripts/ScriptEntry.h"
#include "scripts/view/LuaKelWindowBase.h"

namespace vardun::tavik::components {
class FramedWindow;
class Window;
}  // namespace vardun::tavik::components

namespace kel::scripts {

class LuaKelWindow : public LuaKelWindowBase {
public:
    using WindowPtr = std::shared_ptr<vardun::tavik::components::FramedWindow>;
    using ParentPtr = std::shared_ptr<vardun::tavik::components::Window>;

    ~LuaKelWindow() override;

    /// Closes the window (posted when collected off the window thread), then the methods go.
    void unregisterFunctions(lua_State* L) override;

    void open(lua_State* L) override;
    void setSize(lua_State* L, int width, int height) override;
    void setLocation(lua_State* L, int x, int y) override;
    Pair getSize(lua_State* L) override;
    Pair getLocation(lua_State* L) override;
    void setTitle(lua_State* L, const std::string& title) override;
    std::string getTitle(lua_State* L) override;
    void close(lua_State* L) override;
    void addCloseListener(lua_State* L, const std::string& code) override;

    /// A framed window under `parent`, with the circuit's look, not opened.
    virtual void createWindow(const ParentPtr& parent);
    /// std::runtime_error "Window not accessable" when there is none.
    virtual WindowPtr getWindow();

protected:
    LuaKelWindow() = default;

    /// Runs `body` under the window methods' handler: the window-thread rule passes as it is, any
    /// other failure becomes "failed: " + its text ("failed: unkown error").
    template <class Body>
    static auto handled(Body&& body) -> decltype(body());
    /// The window-thread rule for the window's own thread.
    void requireOwnThread() const;
    /// A listener that runs `code` in `L` under the state's lock; failures are dropped.
    static void runListenerCode(lua_State* L, const std::string& code, const char* file, int line);

private:
    WindowPtr m_window;
    std::thread::id m_windowThread;
};

template <class Body>
auto LuaKelWindow::handled(Body&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const WindowThreadRequired&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("failed: ") + e.what());
    } catch (...) {
        throw std::runtime_error("failed: unkown error");
    }
}

}  // namespace kel::scripts
