#pragma once
// What the script objects of the editor share at the border between the program and a script:
// - the window-thread rule: methods that touch toolkit components refuse every other thread with
//   the text of the script API's user-interface functions (timer code uses runOnUIThread);
// - entering the editor's state from the program (menu actions, view events, window, button,
//   selection and parameter listeners): the state held open, its one lock by the timed-lock rule,
//   a 2 s budget and the stack left as it was found.
//
// Lock order: a caller on the window thread may hold the toolkit's locks; enterState takes the
// state's lock after them. Code running in a script off the window thread takes no toolkit lock.

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

struct lua_State;

namespace vardun::tavik::components {
class AComponent;
}

namespace kel::scripts {

/// The text of the window-thread rule.
inline constexpr const char* kMainThreadOnly =
    "this function need to be called from main thread. Use runOnUIThread for this purpose.";

/// Budget of one entry from the program into the editor's state.
inline constexpr std::chrono::milliseconds kCallbackBudget{2'000};

/// Raised by a method that touches toolkit components off the window thread; script objects pass it
/// on without prefixing it.
class WindowThreadRequired : public std::runtime_error {
public:
    WindowThreadRequired() : std::runtime_error(kMainThreadOnly) {}
};

/// Throws WindowThreadRequired when `component` lies in a window that belongs to another thread.
/// A component outside any window is left to the caller.
void requireWindowThread(const vardun::tavik::components::AComponent& component);
/// Throws WindowThreadRequired unless the calling thread is `windowThread`.
void requireWindowThread(std::thread::id windowThread);

/// Runs `body` in `L` from the program: holds the state open (nothing runs, false, once it has
/// closed), takes its lock (30 s, then vardun::com::DeadLockException naming `file` and `line`),
/// opens a budget and restores the stack's height afterwards, also when `body` throws. Exceptions
/// of `body` pass on.
bool enterState(lua_State* L, const char* file, int line, const std::function<void()>& body);

/// Runs the action text of a chosen script menu entry in `L` (enterState); a failure shows one
/// "Error:" box: `action` + " failed: " + Lua's message, or `action` + `otherFailure` for a failure
/// that is not Lua's. A lock not obtained throws DeadLockException naming `file` and `line`.
void runMenuAction(lua_State* L, const std::string& action, const char* otherFailure, const char* file, int line);

}  // namespace kel::scripts
