#pragma once
// The io library while a script's time budget runs (vardun/lua/TimeBudget.h): nothing it offers
// waits past the deadline. Without a budget every function is the library's own.
//
// - io.popen(command) runs the command in a process group of its own (ShellCommand.h) and takes
//   all its output into an unnamed temporary file before it returns: past the deadline the group
//   is killed and the call fails with the budget's error, so neither a read nor the close waits
//   for a command later. The result is an ordinary file: read, lines, seek and close as ever, and
//   close gives the command's exit as Lua's pipes do (true or nil, "exit" or "signal", the code).
//   Output beyond 64 MiB kills the command ("io.popen: the command's output passed 64 MiB"): it
//   would go to disk. A command to write to (mode "w") would wait while its pipe is full and at the
//   close: refused ("io.popen: writing to a command is not available while a script's time budget
//   runs").
// - Opening by name (io.open, io.lines, io.input, io.output) never waits: the file is opened
//   without blocking, and one that is no regular file or folder (a named pipe, which waits for its
//   other end; a device, a socket) is refused with "NAME: not a regular file (pipes, devices and
//   sockets are not opened while a script's time budget runs)"; io.open returns that as nil and
//   message, the others raise it as "cannot open file 'NAME' (...)". A named pipe opened for
//   writing without a reader fails as the system reports it ("No such device or address").
//   Regular files open, read and write as the library's own (the same modes, the same messages).
// - Reading a stream that is no regular file (standard input, a terminal, a pipe opened outside a
//   budget) would wait for its writer: read and lines on it raise "NAME: only regular files are
//   read while a script's time budget runs".
//
// Threads: the thread that holds the state.

struct lua_State;

namespace vardun::lua::detail {

/// Replaces the functions above in io and the class of files; `globals` is the index of the global
/// table.
void installBoundedIo(lua_State* L, int globals);

}  // namespace vardun::lua::detail
