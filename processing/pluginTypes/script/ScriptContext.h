#pragma once
// What every script API function is bound to besides its controller: the state it serves, how to
// take that state's lock, where failures that cannot reach a script go, and the state's owner.

#include <functional>
#include <memory>
#include <string>

struct lua_State;

namespace kel::scripts {

struct ScriptContext {
    /// The state the functions serve; a call after it closed does nothing.
    std::weak_ptr<lua_State> state;
    /// Takes the lock guarding `state` and holds it until the last copy of the holder goes. May
    /// wait 30 s and throw vardun::com::DeadLockException.
    std::function<std::shared_ptr<void>()> lock;
    /// The owner's sink for failures no script sees (timer ticks); empty for the editor's state.
    std::function<void(const std::string&)> reportError;
    /// The object that owns the state (a script plug-in); empty for the editor's state.
    std::weak_ptr<void> owner;
};

}  // namespace kel::scripts
