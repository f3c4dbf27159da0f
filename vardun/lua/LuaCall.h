#pragma once
// Running Lua code from the program and raising Lua errors from it.
//
// How an error crosses the border (the C++ build of Lua, see vardun/lua/Lua.h):
// - Program -> Lua: protectedCall, executeString and executeFile run Lua code under the state's lock
//   in a protected call; a Lua error comes back as ExecutionFailed with Lua's message, and the stack
//   is left as it was before the function (or chunk) was pushed.
// - Every protected call of the program runs with errorHandler: a script's error says where it
//   happened (the script's file and line) and shows a value that is no text by its type and text.
// - Lua -> program: a native function runs its C++ work inside guardedCall, which lets Lua's own
//   errors pass and turns a std::exception into a Lua error with its what() text and anything else
//   into "unknown error". No C++ exception ever unwinds through Lua's frames.

#include <string>
#include <string_view>
#include <utility>

#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaException.h"

namespace vardun::lua {

/// Pushes `message` and raises it as a Lua error; never returns. Only inside a protected call.
[[noreturn]] void raiseError(lua_State* L, const std::string& message);
[[noreturn]] void raiseError(lua_State* L, const char* message);

/// Calls the function below the `nargs` arguments on top of the stack, under the state's lock.
/// Returns 0; a Lua error throws ExecutionFailed with Lua's message, which is popped.
int protectedCall(lua_State* L, int nargs, int nresults);

/// The message handler of the program's protected calls (lua_pcallk's errfunc): a text error
/// without a place ("file:line:") gets the place of the innermost Lua function running; any other
/// value becomes "(error object is a T value: TEXT)" (TEXT from tostring, run protected; when that
/// fails, the type's name alone), placed the same way. Pushed as a light C function: no allocation.
int errorHandler(lua_State* L);

/// Whether `text` begins with a place as Lua writes it ("name:line:") in its first line.
bool hasPlace(std::string_view text) noexcept;

/// Loads `code` as a text chunk and runs it without arguments or results; ExecutionFailed on
/// failure. Precompiled chunks are refused: Lua does not check them.
void executeString(lua_State* L, const std::string& code);

/// Loads the file at `path` as a text chunk and runs it; ExecutionFailed (also for a missing file
/// and a precompiled one).
void executeFile(lua_State* L, const std::string& path);

/// The value at `index` as text (lua_tolstring); empty for values without a text form.
std::string getString(lua_State* L, int index);

/// The text of Lua's memory error, which it raises without a place.
inline constexpr const char* kMemoryError = "not enough memory";

/// Where the allocation that the last memory error of `L` ("not enough memory") refused was
/// asked for: the innermost Lua function's "file:line"; null when unknown (a state not made by
/// createLuaState, no Lua function running).
const char* refusedAllocationPlace(lua_State* L) noexcept;

/// `text` with the place of a memory error in front ("file:line: not enough memory") when it is
/// Lua's memory error and refusedAllocationPlace knows the place; otherwise `text` as it is.
std::string withMemoryErrorPlace(lua_State* L, const std::string& text);

namespace detail {
/// Fills `frame` with the innermost running Lua function of `L` that has a current line. Allocates
/// nothing.
bool innermostLuaFrame(lua_State* L, lua_Debug& frame) noexcept;

/// Whether the exception being handled is Lua's own error (the C++ build of Lua throws a pointer
/// to a type private to Lua, so it is recognised by the type that LuaLibrary saw it throw when it
/// loaded the library).
bool isLuaError() noexcept;
}  // namespace detail

/// Runs `body` (returning the native function's result count) so that a C++ exception becomes a Lua
/// error while Lua's own errors pass through. The handlers are left before the error is raised, so
/// the exception object is released before Lua unwinds the native function.
template <class Body>
int guardedCall(lua_State* L, Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());  // ... message
    } catch (...) {
        if (detail::isLuaError())
            throw;
        lua_pushstring(L, "unknown error");  // ... message
    }
    return lua_error(L);
}

}  // namespace vardun::lua
