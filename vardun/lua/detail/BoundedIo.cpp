#include "vardun/lua/detail/BoundedIo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include "vardun/lua/Lua.h"
#include "vardun/lua/TimeBudget.h"
#include "vardun/lua/detail/Replacement.h"
#include "vardun/lua/detail/ShellCommand.h"

namespace vardun::lua::detail {

namespace {

constexpr std::size_t kMaxOutputMiB = 64;
constexpr const char* kNotRegular = "not a regular file (pipes, devices and sockets are not opened while a script's time budget runs)";

using Clock = std::chrono::steady_clock;

/// Pushes a file handle of the io library that holds no stream yet (closed, for the library: its
/// finalizer has nothing to close if what follows fails).
luaL_Stream* pushStream(lua_State* L)
{
    auto* stream = static_cast<luaL_Stream*>(lua_newuserdata(L, sizeof(luaL_Stream)));  // ... handle
    stream->f = nullptr;
    stream->closef = nullptr;
    luaL_setmetatable(L, LUA_FILEHANDLE);
    return stream;
}

/// The close of a file opened here, as the library closes its own.
int closeFile(lua_State* L)
{
    auto* stream = static_cast<luaL_Stream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    return luaL_fileresult(L, std::fclose(stream->f) == 0, nullptr);
}

// A command's output file closes with the command's exit status, which must live in the close
// function itself: a file's close may run in a scratch state that knows only the stream and its
// close function (RealtimeGuard's deferred closes). One function per status: the exit codes, the
// signals, and "reaped elsewhere".
constexpr int kSignalBase = 256;
constexpr int kReaped = kSignalBase + 128;

template <int Index>
int closeCommandOutput(lua_State* L)
{
    auto* stream = static_cast<luaL_Stream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    std::fclose(stream->f);
    if constexpr (Index == kReaped) {
        errno = ECHILD;
        return luaL_execresult(L, -1);
    } else if constexpr (Index < kSignalBase) {
        return luaL_execresult(L, Index << 8);  // the wait status of an exit with that code
    } else {
        return luaL_execresult(L, Index - kSignalBase);  // of the end by that signal
    }
}

template <std::size_t... I>
constexpr std::array<lua_CFunction, sizeof...(I)> makeCloses(std::index_sequence<I...>)
{
    return {&closeCommandOutput<static_cast<int>(I)>...};
}

constexpr auto kCommandCloses = makeCloses(std::make_index_sequence<kReaped + 1>{});

lua_CFunction closeForStatus(int status)
{
    if (status == -1)
        return kCommandCloses[kReaped];
    if (WIFSIGNALED(status))
        return kCommandCloses[static_cast<std::size_t>(kSignalBase + (WTERMSIG(status) & 127))];
    return kCommandCloses[static_cast<std::size_t>(WEXITSTATUS(status) & 255)];
}

enum class Collected { kEnd, kDeadline, kTooMuch, kFailed };

/// Copies what arrives on `from` into `to` until its writers close it or the deadline passes.
Collected collectOutput(int from, std::FILE* to, Clock::time_point deadline)
{
    std::array<char, 16384> buffer;
    std::size_t total = 0;
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline)
            return Collected::kDeadline;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        pollfd watched{from, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return Collected::kFailed;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            return Collected::kEnd;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return Collected::kFailed;
        }
        total += static_cast<std::size_t>(got);
        if (total > kMaxOutputMiB << 20)
            return Collected::kTooMuch;
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), to) != static_cast<std::size_t>(got))
            return Collected::kFailed;
    }
}

enum class PipeMode { kRead, kWrite, kInvalid };

/// The modes the system's popen takes: "r" or "w", with "e" (close on exec) anywhere.
PipeMode pipeModeOf(const char* mode)
{
    bool read = false;
    bool write = false;
    for (const char* c = mode; *c; ++c) {
        if (*c == 'r')
            read = true;
        else if (*c == 'w')
            write = true;
        else if (*c != 'e')
            return PipeMode::kInvalid;
    }
    return read == write ? PipeMode::kInvalid : read ? PipeMode::kRead : PipeMode::kWrite;
}

int boundedPopen(lua_State* L)
{
    const char* command = luaL_checklstring(L, 1, nullptr);
    const char* mode = luaL_optlstring(L, 2, "r", nullptr);
    const auto left = TimeBudget::remaining(L);
    const PipeMode pipeMode = pipeModeOf(mode);
    if (!left || pipeMode == PipeMode::kInvalid)
        return replacedFunction(L)(L);  // no budget, or the system's own EINVAL
    if (pipeMode == PipeMode::kWrite)
        return luaL_error(L, "io.popen: writing to a command is not available while a script's time budget runs");
    const auto deadline = Clock::now() + *left;
    luaL_Stream* stream = pushStream(L);  // ... handle
    std::FILE* output = std::tmpfile();
    if (!output)
        return luaL_fileresult(L, 0, command);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        const int error = errno;
        std::fclose(output);
        errno = error;
        return luaL_fileresult(L, 0, command);
    }
    const pid_t child = startShell(command, ends[1]);
    const int spawnError = errno;
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        std::fclose(output);
        errno = spawnError;
        return luaL_fileresult(L, 0, command);
    }
    const Collected collected = collectOutput(ends[0], output, deadline);
    const int readError = errno;
    ::close(ends[0]);
    int status = 0;
    if (collected == Collected::kEnd && waitShell(child, deadline, status)) {
        if (std::fflush(output) == 0 && std::fseek(output, 0, SEEK_SET) == 0) {
            stream->f = output;
            stream->closef = closeForStatus(status);
            return 1;
        }
        const int error = errno;
        std::fclose(output);
        errno = error;
        return luaL_fileresult(L, 0, command);
    }
    killShell(child);
    std::fclose(output);
    switch (collected) {
    case Collected::kTooMuch:
        return luaL_error(L, "io.popen: the command's output passed %d MiB", static_cast<int>(kMaxOutputMiB));
    case Collected::kFailed:
        errno = readError;
        return luaL_fileresult(L, 0, command);
    default:
        TimeBudget::check(L);
        return luaL_error(L, "io.popen: the command outlasted the script's time budget");
    }
}

/// The open flags of an io.open mode by Lua's rule (r, w or a, an optional "+", then only "b"s);
/// false for any other mode.
bool openFlags(const char* mode, int& flags)
{
    int access = 0;
    switch (mode[0]) {
    case 'r':
        access = O_RDONLY;
        flags = 0;
        break;
    case 'w':
        access = O_WRONLY;
        flags = O_CREAT | O_TRUNC;
        break;
    case 'a':
        access = O_WRONLY;
        flags = O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    const char* rest = mode + 1;
    if (*rest == '+') {
        access = O_RDWR;
        ++rest;
    }
    while (*rest == 'b')
        ++rest;
    flags |= access;
    return *rest == '\0';
}

bool waitsForOthers(int descriptor)
{
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

/// Opens `name` (a valid mode) without waiting. Pushes the file and returns null, or pushes
/// nothing and returns why it failed.
const char* openRegular(lua_State* L, const char* name, const char* mode)
{
    int flags = 0;
    openFlags(mode, flags);
    luaL_Stream* stream = pushStream(L);  // ... handle
    const int descriptor = ::open(name, flags | O_NONBLOCK, 0666);
    if (descriptor < 0) {
        lua_settop(L, -2);  // ...
        return std::strerror(errno);
    }
    if (waitsForOthers(descriptor)) {
        ::close(descriptor);
        lua_settop(L, -2);  // ...
        return kNotRegular;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(descriptor, mode);
    if (!file) {
        const char* failure = std::strerror(errno);
        ::close(descriptor);
        lua_settop(L, -2);  // ...
        return failure;
    }
    stream->f = file;
    stream->closef = closeFile;
    return nullptr;
}

int boundedOpen(lua_State* L)
{
    const char* name = luaL_checklstring(L, 1, nullptr);
    const char* mode = luaL_optlstring(L, 2, "r", nullptr);
    int flags = 0;
    if (!TimeBudget::remaining(L) || !openFlags(mode, flags))
        return replacedFunction(L)(L);  // no budget, or the library's own "invalid mode"
    if (const char* failure = openRegular(L, name, mode)) {
        const int error = errno;
        lua_pushnil(L);  // ... nil
        lua_pushfstring(L, "%s: %s", name, failure);  // ... nil message
        if (failure == kNotRegular)
            return 2;
        lua_pushinteger(L, error);  // ... nil message code
        return 3;
    }
    return 1;
}

/// Opens the name at argument 1 with `mode` when a budget runs, putting the file in its place;
/// raises as the library does when it cannot.
void openArgument(lua_State* L, const char* mode)
{
    if (lua_type(L, 1) != LUA_TSTRING || !TimeBudget::remaining(L))
        return;
    const char* name = lua_tostring(L, 1);
    if (const char* failure = openRegular(L, name, mode))  // args... file
        luaL_error(L, "cannot open file '%s' (%s)", name, failure);
    lua_replace(L, 1);  // file args...
}

/// io.input and io.output: a name opens as io.open would.
int boundedInput(lua_State* L)
{
    openArgument(L, "r");
    return replacedFunction(L)(L);
}

int boundedOutput(lua_State* L)
{
    openArgument(L, "w");
    return replacedFunction(L)(L);
}

/// Raises when the file at `index` is open on something that is no regular file and a budget runs.
void refuseWaitingRead(lua_State* L, int index, const char* name)
{
    const auto* stream = static_cast<const luaL_Stream*>(luaL_testudata(L, index, LUA_FILEHANDLE));
    if (!stream || !stream->closef || !stream->f || !TimeBudget::remaining(L))
        return;
    if (waitsForOthers(::fileno(stream->f)))
        luaL_error(L, "%s: only regular files are read while a script's time budget runs", name);
}

void refuseWaitingDefaultInput(lua_State* L, const char* name)
{
    lua_getfield(L, LUA_REGISTRYINDEX, "_IO_input");  // args... input
    refuseWaitingRead(L, -1, name);
    lua_settop(L, -2);  // args...
}

int boundedRead(lua_State* L)
{
    refuseWaitingDefaultInput(L, "io.read");
    return replacedFunction(L)(L);
}

int boundedFileRead(lua_State* L)
{
    refuseWaitingRead(L, 1, "file:read");
    return replacedFunction(L)(L);
}

int boundedFileLines(lua_State* L)
{
    refuseWaitingRead(L, 1, "file:lines");
    return replacedFunction(L)(L);
}

/// The iterator of io.lines with a name opened here. Upvalue 1: the file's own line iterator;
/// 2: the file, closed at its end as the library closes the files of its io.lines.
int linesThenClose(lua_State* L)
{
    lua_settop(L, 0);  //
    lua_pushvalue(L, lua_upvalueindex(1));  // iterator
    lua_callk(L, 0, LUA_MULTRET, 0, nullptr);  // results...
    if (lua_gettop(L) > 0 && lua_type(L, 1) != LUA_TNIL)
        return lua_gettop(L);
    auto* stream = static_cast<luaL_Stream*>(luaL_testudata(L, lua_upvalueindex(2), LUA_FILEHANDLE));
    if (stream && stream->closef) {
        lua_settop(L, 0);  //
        lua_pushvalue(L, lua_upvalueindex(2));  // file
        const lua_CFunction close = stream->closef;
        stream->closef = nullptr;  // closed, for Lua
        close(L);
    }
    return 0;
}

int boundedLines(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING || !TimeBudget::remaining(L)) {
        if (lua_type(L, 1) == LUA_TNONE || lua_type(L, 1) == LUA_TNIL)
            refuseWaitingDefaultInput(L, "io.lines");
        return replacedFunction(L)(L);
    }
    const int top = lua_gettop(L);
    const char* name = lua_tostring(L, 1);
    if (const char* failure = openRegular(L, name, "r"))  // name formats... file
        return luaL_error(L, "cannot open file '%s' (%s)", name, failure);
    const int file = lua_gettop(L);
    luaL_getmetafield(L, file, "lines");  // name formats... file lines
    lua_pushvalue(L, file);  // name formats... file lines file
    for (int i = 2; i <= top; ++i)
        lua_pushvalue(L, i);  // name formats... file lines file formats...
    lua_callk(L, top, 1, 0, nullptr);  // name formats... file iterator
    lua_insert(L, -2);  // name formats... iterator file
    lua_pushcclosure(L, linesThenClose, 2);  // name formats... lines
    return 1;
}

}  // namespace

void installBoundedIo(lua_State* L, int globals)
{
    const int top = lua_gettop(L);
    lua_pushstring(L, "io");  // ... "io"
    lua_rawget(L, globals);  // ... io
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int io = lua_gettop(L);
        replaceNative(L, io, "popen", boundedPopen);
        replaceNative(L, io, "open", boundedOpen);
        replaceNative(L, io, "input", boundedInput);
        replaceNative(L, io, "output", boundedOutput);
        replaceNative(L, io, "read", boundedRead);
        replaceNative(L, io, "lines", boundedLines);
    }
    lua_settop(L, top);  // ...
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_FILEHANDLE);  // ... meta
    if (lua_type(L, -1) == LUA_TTABLE) {
        // Its "__index" is the class itself.
        const int meta = lua_gettop(L);
        replaceNative(L, meta, "read", boundedFileRead);
        replaceNative(L, meta, "lines", boundedFileLines);
    }
    lua_settop(L, top);  // ...
}

}  // namespace vardun::lua::detail
