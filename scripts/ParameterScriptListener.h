#pragma once
// One script listener of a parameter: Lua code run on the window thread after the parameter's value
// changed. A change only sets a flag and, when none was set, posts one run: from the audio thread
// through a processing::HandOver (nothing allocated, no lock), from other threads through the
// toolkit's invokeLater. The run clears the flag first, so a burst of changes gives one run and a
// change during a run gives one more. The run enters the state from the program (enterState): the
// state's lock, a 2 s budget, the stack kept; a failing code or a lock not obtained is dropped, so
// nothing reaches the thread that set the value.
//
// Lifetime: owned by its parameter proxy; it ends with it (the value listener is cut, the hand-over
// is unregistered, posted runs find nothing). The proxy's table collected, runs do nothing.

#include <atomic>
#include <memory>
#include <string>

#include <boost/signals2/connection.hpp>

struct lua_State;

namespace processing {
class HandOver;
}

namespace kel::processing {
class IParameter;
}

namespace kel::scripts {

class LuaKelObject;

class ParameterScriptListener : public std::enable_shared_from_this<ParameterScriptListener> {
public:
    /// A listener running `code` in `L` for `proxy`, connected to `parameter`'s value changes;
    /// empty when the parameter has no value signal. The script's thread.
    static std::shared_ptr<ParameterScriptListener> create(lua_State* L, std::string code,
                                                           const std::shared_ptr<LuaKelObject>& proxy,
                                                           processing::IParameter& parameter);
    ~ParameterScriptListener();
    ParameterScriptListener(const ParameterScriptListener&) = delete;
    ParameterScriptListener& operator=(const ParameterScriptListener&) = delete;

    /// Asks for a run. Any thread; on the audio thread lock-free and without allocation.
    void notify() noexcept;
    /// The number of runs that executed the code (tests, benches).
    long getRunCount() const noexcept { return m_runs.load(std::memory_order_relaxed); }

private:
    ParameterScriptListener(lua_State* L, std::string code, std::weak_ptr<LuaKelObject> proxy);
    /// Posts the run to the window thread. Not on the audio thread.
    void post();
    /// Window thread.
    void run();

    lua_State* const m_state;
    const std::string m_code;
    const std::weak_ptr<LuaKelObject> m_proxy;
    std::atomic<bool> m_pending{false};
    std::atomic<long> m_runs{0};
    boost::signals2::scoped_connection m_connection;
    std::unique_ptr<::processing::HandOver> m_handOver;  // last: unregistered first
};

}  // namespace kel::scripts
