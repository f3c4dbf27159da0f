#pragma once
// The exceptions of the Lua library. LuaException and ExecutionFailed carry Lua's or the binding's
// message; NoFunction and OutOfBoundsEx are bare markers outside the std::exception family, so a bound
// method that lets one escape reports "unknown error" to its script.

#include <exception>
#include <string>

namespace vardun::lua {

/// A failure on the Lua side, with its message.
class LuaException : public std::exception {
public:
    explicit LuaException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

/// A Lua call that raised an error, or an argument that a bound method refused.
class ExecutionFailed : public LuaException {
public:
    using LuaException::LuaException;
};

/// A global looked up by name is not a function.
struct NoFunction {};

/// A Lua table that does not fit the buffer a table view stands for.
struct OutOfBoundsEx {};

}  // namespace vardun::lua
