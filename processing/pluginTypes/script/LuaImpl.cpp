/*
 * Runs one Lua script as a plug-in: it creates the state, loads the script, reads its gpConfig and
 * gpParameterSetup tables, and turns the host's blocks, MIDI events and parameter changes into
 * calls of the script's lc... functions. Work on the state happens under the recursive
 * m_scriptLock: set-up, save and editor calls wait for it with a limit, while process and
 * processMidi only try it and skip the call when it is taken. A failure clears the kValid flag,
 * and the audio callbacks then return at once until start sets it again. What the audio side must
 * not do itself, such as adding pool memory or closing files, goes to two hand-over objects. The
 * kel.plug functions at the end are called by the script, so they run inside one of these calls
 * with the lock already held.
 */
#include "processing/pluginTypes/script/LuaImpl.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>

#include "platform/vst2/AudioEffectX.h"
#include "processing/StateInputArchive.h"
#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"
#include "processing/dspTools/Fft.h"
#include "processing/dspTools/PitchEstimate.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/script/IScriptApi.h"
#include "processing/pluginTypes/script/ScriptLogViewFactory.h"
#include "processing/pluginTypes/script/ScriptMidiEvents.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/dsp/HostTimeInfo.h"
#include "vardun/dsp/IMidiEvents.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"
#include "vardun/lua/RealtimeGuard.h"
#include "vardun/lua/StatePool.h"
#include "vardun/lua/TimeBudget.h"

namespace kel::processing {

namespace {

using ::processing::parameter::Parameter;
using vardun::lua::RealtimeGuard;
using vardun::lua::TimeBudget;

// Time limit for script code that runs outside a block: loading, set-up, save and load callbacks,
// execute, and parameter listeners off the audio thread. Each such call opens its own TimeBudget
// scope, so the limit applies per call and not to the whole start.
constexpr std::chrono::milliseconds kEntryBudget{2000};
// Lower bound of audioBudget. MIDI and parameter calls pass a count of 0 and therefore get exactly
// this value.
constexpr std::chrono::milliseconds kMinimumAudioBudget{10};
// How long the hand-over thread waits for the script lock to close collected files (microseconds).
constexpr std::int64_t kCloseWait = 100'000;
constexpr const char* kPluginType = "kel_lua_plugin";

// ---- Table work outside a script: always inside a protected call ---------------------------------
// An error there (a script's metamethod, memory running out) then becomes a failure of that step
// instead of reaching Lua's panic.

template <class Body>
int protectedTrampoline(lua_State* L)
{
    // The body travels as a bare pointer to an object on the caller's C++ stack. That holds
    // because lua_pcallk returns before the caller's frame ends. Clearing the stack afterwards
    // lets the body count its own values from index 1.
    auto* body = static_cast<Body*>(lua_touserdata(L, 1));
    lua_settop(L, 0);  //
    return vardun::lua::guardedCall(L, [&] {
        (*body)(L);
        // Nothing is handed back through Lua: a body passes its results out through the variables
        // it captures.
        return 0;
    });
}

/// Runs body(L) in a protected call whose errors say where they happened (errorHandler). True on
/// success; otherwise the error value is on top.
template <class Body>
bool protect(lua_State* L, Body& body) noexcept
{
    // Index the handler will have once pushed, taken before the pushes. With 3 values on the stack
    // it is 4; after an error the error value stands at 5 and moves down to 4 when the handler is
    // removed.
    const int handler = lua_gettop(L) + 1;
    lua_pushcclosure(L, vardun::lua::errorHandler, 0);  // ... handler (light functions: no allocation)
    lua_pushcclosure(L, &protectedTrampoline<Body>, 0);  // ... handler trampoline
    lua_pushlightuserdata(L, &body);  // ... handler trampoline body
    // Zero results are asked for, so success leaves the stack as it was before protect. Failure
    // leaves exactly one value more, which the caller has to pop after reading it.
    const bool succeeded = lua_pcallk(L, 1, 0, handler, 0, nullptr) == LUA_OK;  // ... handler (error)
    lua_remove(L, handler);  // ... (error)
    return succeeded;
}

/// The error value on top as a text that says where: Lua's place ("file:line:") when it carries
/// one, for memory that ran out the place of the refused allocation, otherwise the script's file in
/// front (an error with no script code running: a callback that is no function). Made on the stack: the audio thread fails here too.
class ErrorText {
public:
    ErrorText(lua_State* L, std::string_view file) noexcept
    {
        // Only texts and numbers are converted; for another type lua_tolstring would give null.
        // The conversion turns a number into a text in its stack slot, which does no harm because
        // callers pop that slot next. The characters are copied here, so the object must be made
        // before the pop and may be used after it.
        std::size_t length = 0;
        const int type = lua_type(L, -1);
        const char* message = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tolstring(L, -1, &length) : nullptr;
        const std::string_view text = message ? std::string_view(message, length) : std::string_view("(error object is not a string)");
        if (!vardun::lua::hasPlace(text)) {
            const char* place = text == vardun::lua::kMemoryError ? vardun::lua::refusedAllocationPlace(L) : nullptr;
            append(place ? std::string_view(place) : file);
            append(": ");
        }
        append(text);
        m_text[m_length] = '\0';
    }
    const char* c_str() const noexcept { return m_text; }

private:
    void append(std::string_view piece) noexcept
    {
        // One byte stays reserved for the closing zero, so at most 1023 characters are kept and
        // the rest is cut. With place and separator written first, a long message loses its end
        // and not its origin.
        const std::size_t count = std::min(piece.size(), sizeof m_text - 1 - m_length);
        std::memcpy(m_text + m_length, piece.data(), count);
        m_length += count;
    }
    char m_text[1024];
    std::size_t m_length = 0;
};

/// Pushes the global `name`, read raw (a script's metatable on _G does not run).
void pushGlobal(lua_State* L, const char* name)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);  // ... G
    lua_pushstring(L, name);  // ... G name
    lua_rawget(L, -2);  // ... G value
    lua_remove(L, -2);  // ... value
}

// Pops the value on top and stores it as the global, raw like pushGlobal, so a metatable on _G
// does not run here either.
void setGlobal(lua_State* L, const char* name)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);  // ... value G
    lua_pushstring(L, name);  // ... value G name
    // lua_rawset consumes the key and this copy. The original value stays below the globals table,
    // and the final pop removes both.
    lua_pushvalue(L, -3);  // ... value G name value
    lua_rawset(L, -3);  // ... value G
    lua_pop(L, 2);  // ...
}

/// Raises a Lua error with a text formatted on the stack (no heap on the audio thread).
[[noreturn]] void raiseFormatted(lua_State* L, const char* format, ...)
{
    char text[320];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    // Has to come before lua_error, which does not return. lua_pushstring copies the text into the
    // state, so the local buffer may vanish with this frame.
    va_end(arguments);
    lua_pushstring(L, text);  // ... message
    lua_error(L);
    __builtin_unreachable();
}

/// Appends up to the room left in a fixed buffer.
struct FixedText {
    // Not closed with a zero: the length travels in view(), so the text may fill the buffer to its
    // last byte. Whatever does not fit is dropped without an error.
    char text[ScriptLog::kLineBytes];
    std::size_t length = 0;
    void append(std::string_view piece) noexcept
    {
        const std::size_t count = std::min(piece.size(), sizeof text - length);
        std::memcpy(text + length, piece.data(), count);
        length += count;
    }
    std::string_view view() const noexcept { return {text, length}; }
};

template <class Sink>
void describeArguments(lua_State* L, Sink& sink)
{
    // Starts at the second stack value, so the first is not printed. For the values (x, 5, nil,
    // "a") the sink receives "5 nil a ", with a space after each piece. Booleans and userdata come
    // out as "?".
    for (int i = 2, top = lua_gettop(L); i <= top; ++i) {
        switch (lua_type(L, i)) {
        case LUA_TSTRING:
        case LUA_TNUMBER: {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, i, &length);
            sink.append(std::string_view(text, length));
            break;
        }
        case LUA_TTABLE:
            sink.append("table");
            break;
        case LUA_TFUNCTION:
            sink.append("fucntion");
            break;
        case LUA_TNIL:
            sink.append("nil");
            break;
        default:
            sink.append("?");
        }
        sink.append(" ");
    }
}

// Offers the same append as FixedText, so describeArguments serves both. This one allocates and is
// used only outside an audio callback.
struct GrowingText {
    std::string text;
    void append(std::string_view piece) { text.append(piece); }
};

/// Reads the global table `name` into `into` (raw, protected); false when it is no table. A failed
/// read keeps what was read before it.
template <class Map>
bool readGlobalTable(lua_State* L, const char* name, Map& into)
{
    bool isTable = false;
    auto body = [&](lua_State* S) {
        pushGlobal(S, name);  // table
        // Set before the table is read, so an error halfway through still reports a table, and the
        // caller sees true together with the entries read so far.
        isTable = lua_type(S, -1) == LUA_TTABLE;
        if (isTable)
            into.fromLua(S, -1);
        lua_pop(S, 1);  //
    };
    if (!protect(L, body))
        lua_pop(L, 1);
    return isTable;
}

}  // namespace

// ---- Creation and start -------------------------------------------------------------------------

LuaImpl::LuaImpl(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& path, ParameterList* parameters)
    : APluginImpl(hostInfo, path, parameters),
      m_scriptLock(std::make_shared<vardun::lua::StateMutex>()),
      m_scriptPath(path),
      m_midiOut(std::make_shared<ScriptMidiEvents>()),
      m_analysisRe(kMaxFftSamples),
      m_analysisIm(kMaxFftSamples)
{
    // Two pointers to one list: sendMidi fills it as ScriptMidiEvents and passes it on through
    // this one.
    m_midiOutList = m_midiOut;
    m_scriptFile = std::filesystem::path(path).filename().string();
    m_log.setScriptName(std::filesystem::path(path).filename().string());
    if (hostInfo && hostInfo->getSampleRate() > 0.0f)
        m_sampleRate = hostInfo->getSampleRate();
    // Both hand-over objects run their function when asked by requestUpkeep at the end of a block.
    // Pool memory is added under m_poolLock alone, so the audio thread can keep the script lock
    // meanwhile.
    m_roomRequest = std::make_unique<::processing::HandOver>([this] {
        std::lock_guard guard(m_poolLock);
        if (m_pool)
            m_pool->addRoom();
    });
    m_closeRequest = std::make_unique<::processing::HandOver>([this] {
        // The block queued the files' streams: taking them needs no script lock, so no block is
        // held off, and a close that waits (a pipe's) waits here alone.
        bool more = false;
        // Declared outside the locked part so that the files are closed after m_poolLock is free
        // again. Otherwise a slow close would hold up start or releaseState, which take the same
        // lock.
        std::vector<RealtimeGuard::DeferredFile> files;
        {
            std::lock_guard guard(m_poolLock);
            // m_poolLock is what keeps this pointer usable: releaseState sets it to null under
            // that lock before it closes the state.
            if (m_queueState)
                files = RealtimeGuard::takeQueued(m_queueState, &more);
        }
        RealtimeGuard::closeFiles(files);
        // Files beyond the queue's room wait in the state: a short wait for its lock only, a
        // state busy for longer is asked again after the next block.
        if (!more || !vardun::com::detail::acquireWithin(*m_scriptLock, kCloseWait))
            return;
        std::vector<RealtimeGuard::DeferredFile> rest;
        {
            // The lock was already taken by acquireWithin; adopting it only adds the release at
            // the end of this block, before the files are closed.
            std::unique_lock<vardun::lua::StateMutex> lock(*m_scriptLock, std::adopt_lock);
            if (m_luaState)
                rest = RealtimeGuard::takeDeferred(m_luaState.get());
        }
        RealtimeGuard::closeFiles(rest);
    });
}

LuaImpl::~LuaImpl()
{
    {
        std::lock_guard guard(m_editorRelay->lock);
        m_editorRelay->view = nullptr;
    }
    // The hand-over functions use this object's pool, locks and state, so they go before the state
    // does. The parameter connections go next because their listeners hold this object and a
    // pointer to an entry.
    m_closeRequest.reset();
    m_roomRequest.reset();
    for (auto& [name, entry] : m_parameterEntries)
        entry.connection.disconnect();
    releaseState();
}

std::shared_ptr<APluginImpl> LuaImpl::create(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& location,
                                             ParameterList* parameters)
{
    // Script arguments follow the path after four slashes. "/s/gain.lua////mode=2 bus=a" gives the
    // path "/s/gain.lua" and the arguments mode = "2" and bus = "a". Without the slashes the whole
    // text is the path.
    const auto cut = location.find("////");
    const std::string path = location.substr(0, cut);
    std::shared_ptr<LuaImpl> impl(new LuaImpl(hostInfo, path, parameters));
    std::error_code error;
    // A missing file only leaves a text for getErrorText. start still runs, fails at loading and
    // leaves a plug-in without callbacks, so the caller gets an object in either case.
    if (!std::filesystem::exists(path, error))
        impl->setErrorText(path + " not found");
    if (cut != std::string::npos)
        impl->m_arguments = parseArguments(location.substr(cut + 4));
    // Runs only once the shared pointer owns the object: scriptContext and releaseState use
    // weak_from_this, which yields nothing during construction.
    impl->start(nullptr);
    return impl;
}

std::map<std::string, std::string> LuaImpl::parseArguments(const std::string& text)
{
    // key=value pairs separated by runs of white space ("C" classes); all or nothing.
    std::map<std::string, std::string> pairs;
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (n == 0)
        return {};
    while (i < n) {
        const std::size_t keyStart = i;
        while (i < n && std::isalnum(static_cast<unsigned char>(text[i])))
            ++i;
        // Keys are letters and digits only, with "=" directly behind them. "a_b=1", "a =1" and a
        // text that begins with a space therefore all give an empty result.
        if (i == keyStart || i >= n || text[i] != '=')
            return {};
        const std::string key = text.substr(keyStart, i - keyStart);
        const std::size_t valueStart = ++i;
        // The value runs to the next white space, so "mode=a=b" stores "a=b" under mode. "mode= 1"
        // has an empty value and voids the whole text.
        while (i < n && !isSpace(text[i]))
            ++i;
        if (i == valueStart)
            return {};
        // A key given twice keeps its last value.
        pairs[key] = text.substr(valueStart, i - valueStart);
        if (i == n)
            break;
        while (i < n && isSpace(text[i]))
            ++i;
        if (i == n)
            return {};  // white space at the end is not a separator
    }
    return pairs;
}

// Called with null for the first start and with the earlier counts on a reload. The valid flag is
// set first and then withdrawn by whichever step fails, so later steps must clear it and never set
// it.
void LuaImpl::start(const Counts* noted)
{
    m_flags.fetch_or(kValid);
    m_numInChannels = 0;
    m_numOutChannels = 0;
    m_log.clearFailure();
    m_lateBlocks = 0;
    try {
        auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
        // Takes the same lock a second time, which works because the mutex is recursive. Any
        // earlier state is gone before the new one is made.
        releaseState();
        auto pool = std::make_shared<vardun::lua::StatePool>();
        vardun::lua::StateOptions options;
        options.mutex = m_scriptLock;
        options.pool = pool;
        m_luaState = vardun::lua::createLuaState(options);
        lua_State* L = m_luaState.get();
        {
            std::lock_guard poolGuard(m_poolLock);
            // The hand-over thread reaches the pool and the state through these two members under
            // m_poolLock. The audio callbacks use m_activePool instead, which is read only while
            // the script lock is held.
            m_pool = pool;
            m_queueState = L;
        }
        m_activePool = pool.get();
        RealtimeGuard::install(L);
        initLuaState(L);
        exposeArguments(L);

        {
            TimeBudget::Scope budget(L, kEntryBudget);
            const std::string path = m_scriptPath;
            auto run = [&path](lua_State* S) {
                // Mode "t" accepts source text only and makes Lua refuse a precompiled chunk.
                // Loading and running share one protected call, so a syntax error and a runtime
                // error end in the same branch below.
                if (luaL_loadfilex(S, path.c_str(), "t") != LUA_OK)  // chunk (or message)
                    lua_error(S);
                lua_callk(S, 0, 0, 0, nullptr);  //
            };
            if (!protect(L, run)) {
                // Built before the pop, because its text is read from the error value on the
                // stack.
                vardun::lua::ExecutionFailed failure(ErrorText(L, m_scriptFile).c_str());
                lua_pop(L, 1);
                throw failure;
            }
        }

        if (!readGlobalTable(L, "gpConfig", m_config))
            logError("missing gpConfig");
        const std::string type = m_config["type"];
        if (type != kPluginType) {
            logError("invalid gpConfig.type: " + type);
            m_flags.fetch_and(~kValid);
        }
        m_displayName = m_config["name"];
        if (m_displayName.empty())
            m_displayName = std::filesystem::path(m_scriptPath).filename().string();
        m_log.setScriptName(m_displayName);

        // The order matters. lcInit can only be called once the callbacks are detected, and
        // functions it defines later are not noticed. gpConfig was read before lcInit, so changes
        // made there do not count, while gpParameterSetup is read afterwards and does include
        // them.
        detectCallbacks(L);
        listCallbacks();
        callSetUp(L, "lcInit", kInit);
        readConfig();
        // Compared before setupParameters, which resizes the parameter list and so would alter
        // what a refused reload has to leave alone. The flag set here makes later calls of reload
        // return at once.
        if (noted && configurationChangedFrom(*noted, L)) {
            logError("i/o,parameter cofiguration changed, please remove and re-add");
            m_flags.fetch_and(~kValid);
            m_flags.fetch_or(kConfigurationChanged);
            return;
        }
        setupParameters(L);
        setAudioConfig();

        logInfo(m_scriptPath + " loaded:");
        logInfo("numInChannels: " + std::to_string(m_numInChannels.load()));
        logInfo("numOutChannels: " + std::to_string(m_numOutChannels.load()));
        logInfo("numParameter: " + std::to_string(getParameters() ? getParameters()->size() : 0));
        logInfo(std::string("valid: ") + (isValid() ? "yes" : "no"));
        logTagged("DESCRIPTION", m_config["info"]);
    } catch (const std::exception& e) {
        // An inert plug-in: without a script that ran, no callback may be called.
        m_callbacks = 0;
        // Building the text or writing the log can itself throw, for instance when memory is
        // short. That must not leave start.
        try {
            logFailure(std::string("loading script failed: ") + e.what());
        } catch (...) {
        }
    }
}

void LuaImpl::initLuaState(lua_State* L)
{
    // The script's own folder goes in front of the search path. For "/s/gain.lua" the path begins
    // with "/s/?.lua;", so require("util") tries "/s/util.lua" first.
    std::string folder = std::filesystem::path(m_scriptPath).parent_path().string();
    auto body = [&](lua_State* S) {
        pushGlobal(S, "package");  // package
        if (lua_type(S, -1) == LUA_TTABLE) {
            lua_pushlstring(S, folder.data(), folder.size());  // package folder
            lua_pushstring(S, "/?.lua;");  // package folder pattern
            lua_pushstring(S, "path");  // package folder pattern "path"
            lua_rawget(S, -4);  // package folder pattern old
            // lua_concat would raise an error on a missing path, so an empty text takes its place.
            if (!lua_isstring(S, -1)) {
                lua_pop(S, 1);
                lua_pushstring(S, "");  // package folder pattern ""
            }
            lua_concat(S, 3);  // package path
            lua_pushstring(S, "path");  // package path "path"
            lua_insert(S, -2);  // package "path" path
            lua_rawset(S, -3);  // package
        }
        lua_pop(S, 1);  //
        const auto hostInfo = getHostInfo();
        if (!hostInfo)
            return;
        // The script API of the plug-in instance joins "kel" first; kel.plug is ours.
        if (const auto controller = hostInfo->getScriptApi()) {
            controller->registerApi(scriptContext(), true, false);  // kel (or what "kel" held)
            lua_pop(S, 1);  //
        }
        pushGlobal(S, "kel");  // kel
        // If the registration left no table under "kel", a new one replaces it. An existing table
        // keeps its entries and only gains "plug".
        if (lua_type(S, -1) != LUA_TTABLE) {
            lua_pop(S, 1);  //
            lua_createtable(S, 0, 1);  // kel
            lua_pushvalue(S, -1);  // kel kel
            setGlobal(S, "kel");  // kel
        }
        createLuaObject(S, "LuaImpl");  // kel plug
        lua_pushstring(S, "plug");  // kel plug "plug"
        lua_insert(S, -2);  // kel "plug" plug
        lua_rawset(S, -3);  // kel
        lua_pop(S, 1);  //
    };
    if (!protect(L, body)) {
        // Ends the start: the exception reaches the handler in start, which clears the callbacks
        // and logs the text.
        vardun::lua::ExecutionFailed failure(ErrorText(L, m_scriptFile).c_str());
        lua_pop(L, 1);
        throw failure;
    }
}

scripts::ScriptContext LuaImpl::scriptContext()
{
    scripts::ScriptContext context;
    context.state = m_luaState;
    context.lock = [lock = m_scriptLock]() -> std::shared_ptr<void> {
        // release() gives up the guard without unlocking. The shared pointer returned next takes
        // over, and its deleter unlocks when the last copy is dropped. The deleter also holds the
        // mutex itself, so the mutex outlives the plug-in if necessary.
        vardun::com::timedLock(*lock, vardun::com::kLockWaitDefault, __FILE__, __LINE__).release();
        return std::shared_ptr<void>(lock.get(), [lock](void*) { lock->unlock(); });
    };
    // The context refers to the plug-in weakly. An error reported after the plug-in is gone is
    // dropped instead of reaching a destroyed object.
    const auto strong = LuaImplBase::weak_from_this().lock();
    const std::weak_ptr<LuaImpl> self = strong ? std::static_pointer_cast<LuaImpl>(strong) : nullptr;
    context.reportError = [self](const std::string& text) {
        if (const auto alive = self.lock())
            alive->logError(text);
    };
    context.owner = self;
    return context;
}

void LuaImpl::exposeArguments(lua_State* L)
{
    // Without arguments the global is not created, so a script finds __args to be nil and not an
    // empty table. Values arrive as texts: mode=2 is "2".
    if (m_arguments.empty())
        return;
    auto body = [this](lua_State* S) {
        lua_createtable(S, 0, static_cast<int>(m_arguments.size()));  // args
        for (const auto& [key, value] : m_arguments) {
            lua_pushlstring(S, key.data(), key.size());  // args key
            lua_pushlstring(S, value.data(), value.size());  // args key value
            lua_rawset(S, -3);  // args
        }
        setGlobal(S, "__args");  //
    };
    if (!protect(L, body)) {
        vardun::lua::ExecutionFailed failure(ErrorText(L, m_scriptFile).c_str());
        lua_pop(L, 1);
        throw failure;
    }
}

void LuaImpl::detectCallbacks(lua_State* L)
{
    static constexpr std::pair<const char*, std::uint32_t> kNames[] = {
        {"lcProcess", kProcess}, {"lcProcessMidi", kProcessMidi}, {"lcSetAudioConfig", kSetAudioConfig},
        {"lcInit", kInit},       {"lcOnSave", kOnSave},           {"lcOnLoad", kOnLoad}};
    std::uint32_t bits = 0;
    auto body = [&bits](lua_State* S) {
        for (const auto& [name, bit] : kNames) {
            pushGlobal(S, name);  // value
            // Only real functions count; a table that can be called through its metatable is not
            // taken as a callback. The bits let process and processMidi decide without the lock or
            // a look into the state.
            if (lua_type(S, -1) == LUA_TFUNCTION)
                bits |= bit;
            lua_pop(S, 1);  //
        }
    };
    if (!protect(L, body))
        lua_pop(L, 1);
    m_callbacks = bits;
}

void LuaImpl::listCallbacks()
{
    std::string text = "script callbacks detected:\n";
    const std::uint32_t bits = m_callbacks.load();
    for (const auto& [name, bit] : {std::pair<const char*, std::uint32_t>{"lcProcess", kProcess},
                                    {"lcProcessMidi", kProcessMidi}, {"lcSetAudioConfig", kSetAudioConfig},
                                    {"lcInit", kInit}, {"lcOnSave", kOnSave}, {"lcOnLoad", kOnLoad}})
        text += std::string("    ") + name + ": " + ((bits & bit) ? "yes" : "no") + "\n";
    logInfo(text);
}

std::optional<std::string> LuaImpl::callWithoutArguments(lua_State* L, const char* name)
{
    // The caller holds the script lock. The result is empty on success and otherwise the error
    // text, which is copied before the value is popped. Whether a failure counts is left to the
    // caller: callSetUp makes the plug-in invalid, while getState and setState ignore the text.
    TimeBudget::Scope budget(L, kEntryBudget);
    auto body = [name](lua_State* S) {
        pushGlobal(S, name);  // function
        lua_callk(S, 0, 0, 0, nullptr);  //
    };
    if (protect(L, body))
        return std::nullopt;
    std::string message = ErrorText(L, m_scriptFile).c_str();
    lua_pop(L, 1);
    return message;
}

void LuaImpl::callSetUp(lua_State* L, const char* name, std::uint32_t bit)
{
    // A script need not define the callback; its absence is no failure.
    if (!(m_callbacks.load() & bit))
        return;
    if (const auto failure = callWithoutArguments(L, name))
        logFailure(std::string("calling ") + name + " failed: " + *failure);
}

void LuaImpl::readConfig()
{
    // A missing key gives a warning and 0 channels and leaves the plug-in valid. Text after the
    // digits is ignored: " 12ch" reads as 12, and "abc" as 0.
    auto readCount = [this](const char* key, std::atomic<unsigned>& count) {
        const std::string text = m_config[key];
        if (text.empty()) {
            logWarning(std::string("missing gpConfig.") + key);
            count = 0;
            return;
        }
        // A whole number from the start of the text; a leading minus reads as a huge count.
        std::size_t i = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (negative || (i < text.size() && text[i] == '+'))
            ++i;
        unsigned long long value = 0;
        bool digits = false;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            digits = true;
            // Capped at each digit so that a long row of digits cannot overflow: the next step is
            // at most ten times the cap plus nine, which fits in 64 bits. The last line then
            // limits the result to 32 bits.
            value = std::min<unsigned long long>(value * 10 + static_cast<unsigned>(text[i] - '0'), 1ull << 40);
        }
        if (!digits)
            value = 0;
        // "-3" becomes the largest unsigned number, so the channel limit below refuses it; "-0"
        // stays 0.
        count = negative && value != 0 ? 0xffffffffu : static_cast<unsigned>(std::min<unsigned long long>(value, 0xffffffffu));
    };
    readCount("numInChannels", m_numInChannels);
    readCount("numOutChannels", m_numOutChannels);
    if (m_numInChannels.load() > kMaxChannels) {
        logError("num input > " + std::to_string(kMaxChannels));
        m_flags.fetch_and(~kValid);
    }
    if (m_numOutChannels.load() > kMaxChannels) {
        logError("num size > " + std::to_string(kMaxChannels));
        m_flags.fetch_and(~kValid);
    }
    // An invalid plug-in offers no channels: the node would otherwise size itself for the refused count.
    if (!isValid() && (m_numInChannels.load() > kMaxChannels || m_numOutChannels.load() > kMaxChannels)) {
        m_numInChannels = 0;
        m_numOutChannels = 0;
    }
}

int LuaImpl::countParameterSetup(lua_State* L)
{
    vardun::lua::LuaMap<std::string, float> setup;
    // Without a table setupParameters leaves the list alone, so the present size is the count that
    // would result, and a reload sees no change.
    if (!readGlobalTable(L, "gpParameterSetup", setup))
        return getParameters() ? static_cast<int>(getParameters()->size()) : 0;
    return static_cast<int>(setup.size());
}

bool LuaImpl::configurationChangedFrom(const Counts& noted, lua_State* L)
{
    // Needs readConfig to have run, because start sets the channel counts to 0 and only readConfig
    // fills them again.
    return getNumInputs() != noted.inputs || getNumOutputs() != noted.outputs || countParameterSetup(L) != noted.parameters;
}

void LuaImpl::setupParameters(lua_State* L)
{
    vardun::lua::LuaMap<std::string, float> setup;
    const bool isTable = readGlobalTable(L, "gpParameterSetup", setup);
    ParameterList* parameters = getParameters();
    if (!isTable || !parameters)
        return;
    // Parameters that already exist stay the same objects across a reload, so whoever holds one
    // keeps it. New places are empty and are filled in the loop.
    parameters->resize(setup.size());
    int index = 0;
    for (const auto& [name, value] : setup) {
        auto& place = (*parameters)[static_cast<std::size_t>(index)];
        if (!place) {
            place = Parameter::create(index);
            place->setMinimum(-2147483648.0f);
            place->setMaximum(2147483648.0f);
            place->setName(name);
        }
        // The entry may already be there: addParameterListener creates one when the script
        // registers a listener while loading or in lcInit, before its parameter exists. It is
        // joined to the parameter here.
        auto [where, inserted] = m_parameterEntries.try_emplace(name);
        ParameterEntry& entry = where->second;
        if (inserted)
            entry.name = name;
        if (!entry.parameter) {
            entry.parameter = place;
            // The listener keeps this pointer, so an entry must stay at its address for as long as
            // its connection lives.
            ParameterEntry* watched = &entry;
            entry.connection = place->addValueChangedListener([this, watched](void*, float changed) { onParameterChanged(*watched, changed); });
        }
        place->setValue(value);
        ++index;
    }
}

void LuaImpl::releaseState() noexcept
{
    // The state's binding of kel.plug may hold the last reference to this plug-in.
    const std::shared_ptr<ALuaObject> self = weak_from_this().lock();
    try {
        auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
        // Moved out first, so that m_luaState is already null while the state closes and code
        // running during the close finds no state to use.
        std::shared_ptr<lua_State> state = std::move(m_luaState);
        m_activePool = nullptr;
        {
            std::lock_guard poolGuard(m_poolLock);
            // Done before the state closes: the close request reads this pointer under the same
            // lock and must not meet a closed state.
            m_queueState = nullptr;
        }
        state.reset();
    } catch (...) {
        // a state another thread holds for 30 s stays open
    }
}

// ---- Set-up, state, messages ---------------------------------------------------------------------

void LuaImpl::setAudioConfig()
{
    const auto host = getHostInfo();
    if (!host)
        return;
    // The rate is noted even when the script has no lcSetAudioConfig, because audioBudget and
    // keepsPace calculate with it. A rate of 0 or less leaves the earlier one in place.
    const float rate = host->getSampleRate();
    if (rate > 0.0f)
        m_sampleRate = rate;
    if (!(m_callbacks.load() & kSetAudioConfig))
        return;
    try {
        auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
        lua_State* L = m_luaState.get();
        if (!L)
            return;
        const std::int32_t blockSize = host->getBlockSize();
        TimeBudget::Scope budget(L, kEntryBudget);
        auto body = [blockSize, rate](lua_State* S) {
            pushGlobal(S, "lcSetAudioConfig");  // function
            lua_pushinteger(S, blockSize);  // function size
            lua_pushnumber(S, rate);  // function size rate
            lua_callk(S, 2, 0, 0, nullptr);  //
        };
        if (!protect(L, body)) {
            const std::string message = ErrorText(L, m_scriptFile).c_str();
            lua_pop(L, 1);
            logFailure("calling lcSetAudioConfig failed: " + message);
        }
    } catch (const std::exception&) {
        logFailure("calling lcSetAudioConfig failed");
    }
}

bool LuaImpl::hasEditor()
{
    return ScriptLogViewFactory::hasMaker();
}

void LuaImpl::openEditor(WindowPtr window)
{
    // At most one editor is kept: opening again first detaches and drops the one before.
    closeEditor(window);
    auto editor = ScriptLogViewFactory::make(window, kEditorWidth, kEditorHeight);
    if (!editor)
        return;
    // The reload button holds the plug-in weakly, so a view that lives longer neither keeps it
    // alive nor calls into a destroyed one.
    const std::weak_ptr<ALuaObject> self = weak_from_this();
    editor->setReloadAction([self] {
        if (auto impl = std::dynamic_pointer_cast<LuaImpl>(self.lock()))
            impl->reload();
    });
    m_editor = editor;
    {
        std::lock_guard guard(m_editorRelay->lock);
        m_editorRelay->view = editor.get();
    }
    // The kept lines come first, then every new one.
    m_log.setListener([relay = m_editorRelay](const std::string& line) {
        // Log lines may come from another thread while the editor closes. The relay belongs to
        // both sides, and closeEditor clears the view under this lock before the editor is
        // destroyed, so the pointer is either valid or null here.
        std::lock_guard guard(relay->lock);
        if (relay->view)
            relay->view->appendLog(line);
    });
    firePropertyChanged("editor size", std::pair<int, int>{0, 0}, std::pair<int, int>{kEditorWidth, kEditorHeight});
}

void LuaImpl::closeEditor(WindowPtr)
{
    if (!m_editor)
        return;
    // The order is listener, relay, editor: no new line is sent, a line already on its way finds
    // null, and only then is the view released.
    m_log.setListener({});
    {
        std::lock_guard guard(m_editorRelay->lock);
        m_editorRelay->view = nullptr;
    }
    m_editor.reset();
}

void LuaImpl::close()
{
    // Closing the state drops kel.plug's hold on this plug-in: keep it until the lock is released.
    const std::shared_ptr<ALuaObject> self = weak_from_this().lock();
    auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    suspend();
    releaseState();
}

bool LuaImpl::isLoaded()
{
    auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    // Uses find because operator[] would add an empty entry. The answer depends on the configured
    // type alone, so a script that failed later still counts as loaded although it is not valid.
    const auto type = m_config.find("type");
    return type != m_config.end() && type->second == kPluginType;
}

void LuaImpl::fillPluginInfo(::processing::PluginInfo& info)
{
    auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    info.plugin_type = kFormatLua;
    info.is_synth = 0;
    info.name = m_displayName;
    const auto author = m_config.find("author");
    info.vendor = author == m_config.end() ? std::string() : author->second;
}

APluginImpl::State LuaImpl::getState()
{
    scripts::LuaUserData copy;
    {
        auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
        // Runs before the copy, so data that lcOnSave stores with setPersistUserData is part of
        // this save.
        if (lua_State* L = m_luaState.get(); L && (m_callbacks.load() & kOnSave))
            callWithoutArguments(L, "lcOnSave");  // a failing lcOnSave does not stop the save
        // Copied under the lock and archived after it is released, which keeps the time short in
        // which blocks find the lock taken.
        copy = m_userData;
    }
    std::ostringstream stream;
    {
        boost::archive::text_oarchive archive(stream);
        archive << copy;
    }
    std::lock_guard textGuard(m_stateTextLock);
    // The returned State points into this member, so it holds only until the next getState
    // replaces the text.
    m_stateText = stream.str();
    return State{static_cast<int>(m_stateText.size()), m_stateText.data()};
}

void LuaImpl::setState(int size, const void* data)
{
    scripts::LuaUserData read;
    bool complete = false;
    if (size > 0 && data) {
        // Each attempt reads from its own stream, because a failed one has already consumed part
        // of the text. Reading goes into a local object; the data in use is replaced only after a
        // complete read.
        const std::string text(static_cast<const char*>(data), static_cast<std::size_t>(size));
        try {
            std::istringstream stream(text);
            StateInputArchive archive(stream);
            archive >> read;
            complete = true;
        } catch (...) {
            // the older form: a multimap of texts
            try {
                std::istringstream stream(text);
                StateInputArchive archive(stream);
                std::multimap<std::string, std::string> pairs;
                archive >> pairs;
                // The failed first attempt may have filled part of it.
                read.clear();
                for (const auto& [key, value] : pairs)
                    read.add(key, value);
                complete = true;
            } catch (...) {
            }
        }
    }
    auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    if (complete)
        m_userData = std::move(read);
    // Called whether or not the data could be read, so after unreadable or empty data lcOnLoad
    // finds the earlier user data.
    if (lua_State* L = m_luaState.get(); L && (m_callbacks.load() & kOnLoad))
        callWithoutArguments(L, "lcOnLoad");  // its failure changes nothing
}

std::string LuaImpl::execute(const std::string& text)
{
    auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
    lua_State* L = m_luaState.get();
    if (!L)
        return {};
    TimeBudget::Scope budget(L, kEntryBudget);
    vardun::lua::executeString(L, text);
    // The text returned is empty in every case; a script's results do not come back this way.
    return {};
}

std::string LuaImpl::getErrorText() const
{
    // A text set on the base class, such as the "not found" of create, goes before the failure
    // noted in the log.
    std::string text = APluginImpl::getErrorText();
    if (!text.empty())
        return text;
    try {
        return m_log.failureText();
    } catch (...) {
        return {};
    }
}

void LuaImpl::reload()
{
    // After a refused configuration change a further reload does nothing.
    if (m_flags.load() & kConfigurationChanged)
        return;
    // Taken before start, which sets both channel counts to 0.
    const Counts noted{getNumInputs(), getNumOutputs(), getParameters() ? static_cast<int>(getParameters()->size()) : 0};
    const std::shared_ptr<ALuaObject> self = weak_from_this().lock();  // see close
    try {
        // Held across release and restart. Audio callbacks meanwhile fail to get the lock and
        // return, so none of them runs a half-prepared script. start releases the state again and
        // then finds nothing left to close.
        auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
        releaseState();
        start(&noted);
    } catch (const std::exception& e) {
        logFailure(std::string("loading script failed: ") + e.what());
    }
}

std::shared_ptr<void> LuaImpl::lockScript()
{
    // Waits for a limited time and throws when another thread does not let go. The result is the
    // held lock: dropping its last copy unlocks, and it keeps the mutex alive even if the plug-in
    // is destroyed first.
    if (!vardun::com::detail::acquireWithin(*m_scriptLock, vardun::com::kLockWaitDefault))
        throw vardun::com::DeadLockException("PluginScriptCtrl: deadlock exception", "processing/pluginTypes/LuaImpl",
                                             std::to_string(__LINE__));
    auto mutex = m_scriptLock;
    return std::shared_ptr<void>(mutex.get(), [mutex](void*) { mutex->unlock(); });
}

void LuaImpl::logFailure(const std::string& text)
{
    // With this flag gone, process and processMidi return before they touch the lock. Setting it
    // again is left to start.
    m_flags.fetch_and(~kValid);
    m_log.append("[ERROR] ", text, true);
}

// ---- Audio callbacks -----------------------------------------------------------------------------

std::chrono::milliseconds LuaImpl::audioBudget(int count) const noexcept
{
    const float rate = m_sampleRate.load(std::memory_order_relaxed);
    // The budget is four times the length of the block. 480 samples at 48000 Hz last 10 ms and
    // give 40 ms; 64 samples last 1.33 ms, which would give 5 ms and is raised to the minimum of
    // 10.
    const double blockMs = rate > 0.0f ? 1000.0 * count / rate : 0.0;
    const auto budget = std::chrono::milliseconds(static_cast<long long>(4.0 * blockMs));
    return std::max(budget, kMinimumAudioBudget);
}

void LuaImpl::failRealtime(const char* message) noexcept
{
    // The audio thread's counterpart of logFailure: it takes finished characters instead of a
    // std::string, so callers format into buffers on the stack.
    m_flags.fetch_and(~kValid);
    m_log.appendRealtime("[ERROR] ", message, true);
}

bool LuaImpl::keepsPace(std::chrono::steady_clock::duration took, int count) noexcept
{
    const float rate = m_sampleRate.load(std::memory_order_relaxed);
    if (rate <= 0.0f || count <= 0)
        return true;
    const auto period = std::chrono::duration<double>(static_cast<double>(count) / rate);
    // One bit per block, the newest lowest, 1 for late; the mask drops bits older than the window.
    // A history of 0110 followed by a late block becomes 1101, which counts three late blocks. A
    // block is late when it took longer than its own sound, so 480 samples at 48000 Hz have 10 ms.
    m_lateBlocks = ((m_lateBlocks << 1) | (took > period ? 1u : 0u)) & ((1u << kPaceWindow) - 1);
    const int late = std::popcount(m_lateBlocks);
    if (late < kLateBlocksToSilence)
        return true;
    // Asked only now, not at every block: an offline render may take longer than the sound lasts.
    if (hostRendersOffline()) {
        // Starts the count anew, so blocks from an offline render do not count against the script
        // in live use, and the host is asked again only after enough new late blocks.
        m_lateBlocks = 0;
        return true;
    }
    char text[ScriptLog::kLineBytes];
    std::snprintf(text, sizeof text, "%s: too slow for real time: %d of the last %d blocks took longer than their %.1f ms",
                  m_scriptFile.c_str(), late, kPaceWindow, 1000.0 * period.count());
    failRealtime(text);
    return false;
}

bool LuaImpl::hostRendersOffline() const noexcept
{
    constexpr std::int32_t kOffline = 4;
    const auto host = getHostInfo();
    // Without host info, an effect or a host callback nobody can be asked, and the render is taken
    // as live, so the pace rule applies.
    if (!host)
        return false;
    platform::vst2::AudioEffectX* effect = host->getEffect();
    const platform::vst2::HostCallback callback = host->getAudioMaster();
    if (!effect || !callback)
        return false;
    return callback(effect->getAeffect(), platform::vst2::audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f) == kOffline;
}

bool LuaImpl::inAudioCallback(lua_State* L) const noexcept
{
    // Depends on the guard active on the state, not on the thread alone: the kel.plug functions
    // use it to choose between the heap and fixed buffers, or to refuse.
    return RealtimeGuard::isActive(L);
}

void LuaImpl::process(float** inputs, float** outputs, int count) noexcept
{
    // Checked before the lock so that an invalid plug-in or one without lcProcess costs almost
    // nothing per block.
    if (!isValid() || !(m_callbacks.load(std::memory_order_relaxed) & kProcess))
        return;
    std::unique_lock<vardun::lua::StateMutex> lock(*m_scriptLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;  // the state is busy elsewhere: a silent block
    lua_State* L = m_luaState.get();
    if (!L)
        return;
    {
        const auto started = std::chrono::steady_clock::now();
        // This scope and the budget work on L, so the inner block must end before requestUpkeep
        // gives up the lock; after that another thread may close the state.
        RealtimeGuard::Scope realtime(L);
        TimeBudget::Scope budget(L, audioBudget(count));
        // Changes that found the lock taken are delivered first, so lcProcess already works with
        // the new values.
        deliverPending(L);
        // Set only while lcProcess runs. getChannel and setChannel take a null pointer as a call
        // from elsewhere, and protect returns after errors too, so the reset below is always
        // reached.
        m_blockInputs = inputs;
        m_blockOutputs = outputs;
        m_blockSamples = count;
        auto body = [count](lua_State* S) {
            pushGlobal(S, "lcProcess");  // function
            lua_pushinteger(S, count);  // function count
            lua_callk(S, 1, 0, 0, nullptr);  //
        };
        const bool succeeded = protect(L, body);
        m_blockInputs = nullptr;
        m_blockOutputs = nullptr;
        m_blockSamples = 0;
        const auto silence = [&] {
            // Silence, not what the script wrote before it failed: half a block could jump levels.
            const unsigned outs = m_numOutChannels.load(std::memory_order_relaxed);
            for (unsigned c = 0; c < outs && outputs; ++c)
                if (outputs[c])
                    std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(std::max(count, 0)));
        };
        if (!succeeded) {
            silence();
            // Read before the pop. It also clears the valid flag, so this is the last block the
            // script gets until a restart.
            failRealtime(ErrorText(L, m_scriptFile).c_str());
            lua_pop(L, 1);
        } else if (!keepsPace(std::chrono::steady_clock::now() - started, count)) {
            silence();
        }
    }
    requestUpkeep(lock, L);
}

void LuaImpl::processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) noexcept
{
    if (!events || !isValid() || !(m_callbacks.load(std::memory_order_relaxed) & kProcessMidi))
        return;
    std::unique_lock<vardun::lua::StateMutex> lock(*m_scriptLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    lua_State* L = m_luaState.get();
    if (!L)
        return;
    {
        RealtimeGuard::Scope realtime(L);
        // A MIDI call has no block length; the count of 0 gives it the minimum budget.
        TimeBudget::Scope budget(L, audioBudget(0));
        deliverPending(L);
        const vardun::dsp::IMidiEvents& list = *events;
        auto body = [&list](lua_State* S) {
            const int count = list.getNumEvents();
            pushGlobal(S, "lcProcessMidi");  // function
            // The script gets a list counted from 1. A three-byte message at frame 12 becomes {
            // deltaFrames = 12, data = { 144, 60, 100 } }, and the number of events follows as
            // second argument.
            lua_createtable(S, count, 0);  // function events
            for (int i = 0; i < count; ++i) {
                const vardun::dsp::MidiEvent event = list.getMidiEvent(i);
                lua_createtable(S, 0, 2);  // function events event
                lua_pushinteger(S, event.deltaFrames);  // ... event frames
                lua_setfield(S, -2, "deltaFrames");  // ... event
                lua_createtable(S, std::max(event.length, 0), 0);  // ... event data
                for (int b = 0; b < event.length; ++b) {
                    lua_pushinteger(S, event.data[b]);  // ... event data byte
                    lua_rawseti(S, -2, b + 1);  // ... event data
                }
                lua_setfield(S, -2, "data");  // ... event
                lua_rawseti(S, -2, i + 1);  // function events
            }
            lua_pushinteger(S, count);  // function events count
            lua_callk(S, 2, 0, 0, nullptr);  //
        };
        if (!protect(L, body)) {
            failRealtime(ErrorText(L, m_scriptFile).c_str());
            lua_pop(L, 1);
        }
    }
    requestUpkeep(lock, L);
}

void LuaImpl::requestUpkeep(std::unique_lock<vardun::lua::StateMutex>& lock, lua_State* L) noexcept
{
    if (m_activePool && m_activePool->needsRoom())
        m_roomRequest->request();
    // Both questions need the state and the pool, so they are asked while the lock is still held;
    // after the unlock only the local answer is used.
    const bool closes = RealtimeGuard::hasDeferred(L);
    // Asked for once the lock is free again: the hand-over thread would only find it taken.
    lock.unlock();
    if (closes)
        m_closeRequest->request();
}

// ---- Parameters ----------------------------------------------------------------------------------

void LuaImpl::onParameterChanged(ParameterEntry& entry, float value)
{
    // The audio thread must not wait: it delivers at once if the lock is free, or already its own
    // because the script itself set the parameter, and otherwise leaves the value for the next
    // callback. Other threads wait for the lock.
    if (::processing::AudioThread::isCurrent()) {
        std::unique_lock<vardun::lua::StateMutex> lock(*m_scriptLock, std::try_to_lock);
        if (!lock.owns_lock()) {
            // Delivered before the next block.
            entry.pendingValue.store(value, std::memory_order_relaxed);
            // Stored after the value and with release order, so that deliverPending, which reads
            // the flag with acquire order, sees the value too. Several changes before the next
            // delivery leave only the last one.
            entry.pending.store(true, std::memory_order_release);
            return;
        }
        lua_State* L = m_luaState.get();
        if (!L)
            return;
        RealtimeGuard::Scope realtime(L);
        TimeBudget::Scope budget(L, audioBudget(0));
        deliver(L, entry, value);
        return;
    }
    try {
        auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, __FILE__, __LINE__);
        lua_State* L = m_luaState.get();
        if (!L)
            return;
        TimeBudget::Scope budget(L, kEntryBudget);
        deliver(L, entry, value);
    } catch (const std::exception& e) {
        logError(std::string("parameter ") + entry.name + " not delivered: " + e.what());
    }
}

void LuaImpl::deliver(lua_State* L, ParameterEntry& entry, float value)
{
    // The caller holds the script lock, which also protects this flag and the listener set.
    if (entry.delivering)
        return;  // a listener of this parameter changed it: that change does not come back
    const bool realtime = inAudioCallback(L);
    const std::string& name = entry.name;
    // Writes the value into the script's own table first, so a listener that reads
    // gpParameterSetup already finds it there.
    auto publish = [&name, value](lua_State* S) {
        pushGlobal(S, "gpParameterSetup");  // setup
        if (lua_type(S, -1) == LUA_TTABLE) {
            lua_pushlstring(S, name.data(), name.size());  // setup name
            lua_pushnumber(S, value);  // setup name value
            lua_rawset(S, -3);  // setup
        }
        lua_pop(S, 1);  //
    };
    if (!protect(L, publish))
        lua_pop(L, 1);
    entry.delivering = true;
    for (const std::string& function : entry.listeners) {
        auto call = [&function, &name, value](lua_State* S) {
            // Listeners are kept by name and looked up at each delivery. A script may therefore
            // replace the function, and a name that no longer stands for a function is skipped.
            pushGlobal(S, function.c_str());  // listener
            if (lua_type(S, -1) != LUA_TFUNCTION) {
                lua_pop(S, 1);  //
                return;
            }
            lua_pushlstring(S, name.data(), name.size());  // listener name
            lua_pushnumber(S, value);  // listener name value
            lua_callk(S, 2, 0, 0, nullptr);  //
        };
        // A failing listener makes the plug-in invalid but does not keep the remaining ones from
        // being called.
        if (protect(L, call))
            continue;
        if (realtime) {
            char text[ScriptLog::kLineBytes];
            std::snprintf(text, sizeof text, "calling %s failed: %s", function.c_str(), ErrorText(L, m_scriptFile).c_str());
            failRealtime(text);
        } else {
            const std::string message = ErrorText(L, m_scriptFile).c_str();
            try {
                logFailure("calling " + function + " failed: " + message);
            } catch (...) {
                // Even when there is no memory for the message, the failure still takes effect.
                m_flags.fetch_and(~kValid);
            }
        }
        lua_pop(L, 1);
    }
    entry.delivering = false;
}

void LuaImpl::deliverPending(lua_State* L)
{
    // The flag is cleared before the value is read. A change that arrives in between sets it again
    // and is delivered with the next callback, so none is lost.
    for (auto& [name, entry] : m_parameterEntries)
        if (entry.pending.exchange(false, std::memory_order_acquire))
            deliver(L, entry, entry.pendingValue.load(std::memory_order_relaxed));
}

LuaImpl::ParameterEntry* LuaImpl::findEntry(Text name)
{
    // Looks up by a view of the characters, without building a std::string, because scripts get
    // here from the audio callback.
    const auto found = m_parameterEntries.find(name.view());
    return found == m_parameterEntries.end() ? nullptr : &found->second;
}

void LuaImpl::raiseParameterNotFound(lua_State* L, const Text& name)
{
    // Raises a Lua error and does not come back; callers rely on that and use their entry
    // afterwards without another test.
    raiseFormatted(L, "parameter %s not found.", name.c_str());
}

// ---- Host functions: log -------------------------------------------------------------------------

void LuaImpl::logFromScript(lua_State* L, const char* prefix)
{
    // In a callback the line is built in a fixed buffer and cut at its end; elsewhere it may grow
    // to full length.
    if (inAudioCallback(L)) {
        FixedText text;
        describeArguments(L, text);
        m_log.appendRealtime(prefix, text.view());
        return;
    }
    GrowingText text;
    describeArguments(L, text);
    m_log.append(prefix, text.text);
}

void LuaImpl::log(lua_State* L)
{
    logFromScript(L, "[INFO] ");
}

void LuaImpl::logWarn(lua_State* L)
{
    logFromScript(L, "[WARNING] ");
}

void LuaImpl::logErr(lua_State* L)
{
    logFromScript(L, "[ERROR] ");
}

void LuaImpl::logTrace(lua_State* L)
{
    logFromScript(L, "[TRACE] ");
}

// ---- Host functions: MIDI ------------------------------------------------------------------------

void LuaImpl::sendMidi(lua_State* L)
{
    // On the audio thread the lock is already held by the callback: the recursive try succeeds.
    auto guard = vardun::com::timedLock(*m_scriptLock, vardun::com::kLockWaitDefault, "processing/pluginTypes/LuaImpl", __LINE__);
    if (lua_type(L, -1) != LUA_TTABLE)
        throw std::runtime_error("missing midi data argument");
    const int list = lua_gettop(L);
    int length = 0;
    // An empty list returns here: the earlier events stay in the buffer, but nothing is sent.
    if (!vardun::lua::detail::tableLength(L, list, length) || length <= 0)
        return;
    if (length > ScriptMidiEvents::kMaxEvents)
        throw std::runtime_error("too many midi events");
    ScriptMidiEvents& out = *m_midiOut;
    out.clear();
    lua_pushnil(L);  // list nil
    // lua_next visits keys in no fixed order, so the events are added as they are met and their
    // time is given by deltaFrames alone.
    while (lua_next(L, list)) {  // list key event
        if (lua_type(L, -1) != LUA_TTABLE)
            throw std::runtime_error("invalid midi event");
        const int event = lua_gettop(L);
        bool hasFrames = false;
        bool hasData = false;
        lua_Integer frames = 0;
        int dataIndex = 0;
        lua_pushnil(L);  // list key event nil
        while (lua_next(L, event)) {  // list key event field value
            // The type is tested first because lua_tostring would turn a number key into a text in
            // place, and lua_next could then not continue from it.
            if (lua_type(L, -2) == LUA_TSTRING) {
                const char* field = lua_tostring(L, -2);
                if (std::strcmp(field, "deltaFrames") == 0) {
                    if (lua_type(L, -1) != LUA_TNUMBER)
                        throw std::runtime_error("invalid midimessage delta frames");
                    frames = lua_tointegerx(L, -1, nullptr);
                    hasFrames = true;
                } else if (std::strcmp(field, "data") == 0) {
                    if (lua_type(L, -1) != LUA_TTABLE)
                        throw std::runtime_error("invalid midi data");
                    hasData = true;
                }
            }
            lua_pop(L, 1);  // list key event field
        }
        if (!hasFrames || !hasData)
            throw std::runtime_error("invalid midi event");
        lua_pushstring(L, "data");  // list key event "data"
        lua_rawget(L, event);  // list key event data
        dataIndex = lua_gettop(L);
        int bytes = 0;
        if (!vardun::lua::detail::tableLength(L, dataIndex, bytes) || bytes < 0)
            throw std::runtime_error("invalid midi data");
        // Reserves room for the bytes and returns where to write them, or null when the list has
        // no more room.
        std::uint8_t* target = out.add(bytes, static_cast<std::int32_t>(frames));
        if (!target)
            throw std::runtime_error("too many midi events");
        for (int b = 0; b < bytes; ++b) {
            lua_rawgeti(L, dataIndex, b + 1);  // ... data byte
            if (lua_type(L, -1) != LUA_TNUMBER)
                throw std::runtime_error("invalid midi data");
            target[b] = vardun::lua::detail::TableElement<unsigned char>::read(L, -1);
            lua_pop(L, 1);  // ... data
        }
        // Drops the event and its data but leaves the key, which lua_next needs on top to go on.
        // With the event at index 4 the stack is cut to 3.
        lua_settop(L, event - 1);  // list key
    }
    // Reached only after the whole list was read; an error in any event leaves the function before
    // anything is sent.
    fireMidi(m_midiOutList);
}

// ---- Host functions: channels --------------------------------------------------------------------

LuaImplBase::Samples LuaImpl::getChannel(lua_State* L, int channel)
{
    if (!m_blockInputs)
        raiseFormatted(L, "InChannels  not available. Call only within %s.", "lcProcess");
    // Scripts count channels from 1: channel 1 is m_blockInputs[0]. 0, negative numbers and
    // numbers above the configured count raise an error.
    if (channel < 1 || static_cast<unsigned>(channel) > m_numInChannels.load(std::memory_order_relaxed))
        raiseFormatted(L, "input %d not available.", channel);
    return Samples(m_blockInputs[channel - 1], static_cast<unsigned>(m_blockSamples));
}

void LuaImpl::setChannel(lua_State* L)
{
    if (!m_blockOutputs)
        raiseFormatted(L, "OutChannels not available. Call only within %s.", "lcProcess");
    int channel = -1;
    if (lua_gettop(L) >= 2 && lua_type(L, -2) == LUA_TNUMBER) {
        // The range is tested on the double, because converting one that does not fit an int is
        // undefined. 2.7 becomes channel 2; 0.5, a NaN and numbers that are too large become -1
        // and are refused below.
        const double value = std::trunc(lua_tonumberx(L, -2, nullptr));
        channel = value >= 1.0 && value <= static_cast<double>(kMaxChannels) ? static_cast<int>(value) : -1;
    }
    if (channel < 1 || static_cast<unsigned>(channel) > m_numOutChannels.load(std::memory_order_relaxed))
        raiseFormatted(L, "output %d not available.", channel);
    if (lua_type(L, -1) != LUA_TTABLE)
        return;
    Samples view(m_blockOutputs[channel - 1], static_cast<unsigned>(m_blockSamples));
    // The view lies directly on the host's output buffer, so reading the table writes the samples
    // of this block.
    view.fromLua(L, -1);
    lua_pop(L, 2);
}

// ---- Host functions: analysis --------------------------------------------------------------------

boost::tuple<LuaImplBase::Samples, LuaImplBase::Samples> LuaImpl::fft(lua_State* L)
{
    if (lua_gettop(L) < 2 || lua_type(L, -1) != LUA_TTABLE || lua_type(L, -2) != LUA_TTABLE)
        throw std::runtime_error("arguments mismatch");
    const std::size_t lengthA = lua_rawlen(L, -2);
    const std::size_t lengthB = lua_rawlen(L, -1);
    const std::size_t longest = std::max(lengthA, lengthB);
    // The buffers get their first size in the constructor and grow only outside a callback, since
    // growing allocates.
    if (longest > m_analysisRe.size()) {
        if (inAudioCallback(L))
            raiseFormatted(L, "fft: too many samples in the audio callback");
        m_analysisRe.resize(longest);
        m_analysisIm.resize(longest);
    }
    auto read = [L](int index, std::size_t length, float* into) {
        for (std::size_t i = 0; i < length; ++i) {
            lua_rawgeti(L, index, static_cast<int>(i + 1));  // ... value
            if (lua_type(L, -1) != LUA_TNUMBER)
                throw std::runtime_error("arguments mismatch");
            into[i] = static_cast<float>(lua_tonumberx(L, -1, nullptr));
            lua_pop(L, 1);  // ...
        }
    };
    // The table on top goes into the real part, the one below it into the imaginary part. Both are
    // read before the pop, while the indices still hold.
    read(lua_gettop(L), lengthB, m_analysisRe.data());
    read(lua_gettop(L) - 1, lengthA, m_analysisIm.data());
    lua_pop(L, 2);
    // The transform covers the shorter of the two: tables of 1024 and 1000 values give n = 1000.
    const std::size_t n = std::min(lengthA, lengthB);
    kel::processing::fft(m_analysisRe.data(), m_analysisIm.data(), n);
    if (n == 0)
        return boost::make_tuple(Samples(m_analysisRe.data(), 0), Samples(m_analysisIm.data(), 0));
    // Both results point into the analysis buffers, so the next fft or getFrequency call
    // overwrites them.
    return boost::make_tuple(Samples(m_analysisRe.data(), static_cast<unsigned>(lengthB)),
                             Samples(m_analysisIm.data(), static_cast<unsigned>(lengthA)));
}

double LuaImpl::getFrequency(lua_State* L)
{
    if (lua_type(L, -1) != LUA_TTABLE)
        throw std::runtime_error("arguments mismatch");
    const std::size_t length = lua_rawlen(L, -1);
    // Applies even when the buffers have room: in a callback the length itself is limited.
    if (inAudioCallback(L) && length > kMaxFrequencySamples)
        raiseFormatted(L, "getFrequency: too many samples in the audio callback");
    if (length > m_analysisRe.size()) {
        m_analysisRe.resize(length);
        // Grown together with the first buffer, because fft compares only that one's size and
        // relies on both being equal.
        m_analysisIm.resize(length);
    }
    const int table = lua_gettop(L);
    for (std::size_t i = 0; i < length; ++i) {
        lua_rawgeti(L, table, static_cast<int>(i + 1));  // ... table value
        if (lua_type(L, -1) != LUA_TNUMBER)
            throw std::runtime_error("arguments mismatch");
        m_analysisRe[i] = static_cast<float>(lua_tonumberx(L, -1, nullptr));
        lua_pop(L, 1);  // ... table
    }
    lua_pop(L, 1);
    const auto host = getHostInfo();
    const float rate = host ? host->getSampleRate() : m_sampleRate.load();
    return ::processing::estimatePitch(m_analysisRe.data(), rate, static_cast<std::int32_t>(length));
}

// ---- Host functions: transport -------------------------------------------------------------------

namespace {

template <class Read>
auto readTimeInfo(const std::shared_ptr<IHostInfo>& host, std::int32_t filter, Read read) -> decltype(read(vardun::dsp::HostTimeInfo{}))
{
    using Result = decltype(read(vardun::dsp::HostTimeInfo{}));
    // Without a host, or when it has no time information, the result is the zero of its type:
    // position 0, tempo 0, not playing.
    if (!host)
        return Result{};
    const vardun::dsp::HostTimeInfo* info = host->getTimeInfo(filter);
    return info ? read(*info) : Result{};
}

}  // namespace

double LuaImpl::getSamplePos(lua_State*)
{
    return readTimeInfo(getHostInfo(), 0, [](const vardun::dsp::HostTimeInfo& t) { return t.samplePos; });
}

double LuaImpl::getBarStartPos(lua_State*)
{
    return readTimeInfo(getHostInfo(), 8, [](const vardun::dsp::HostTimeInfo& t) { return t.barStartPos; });
}

double LuaImpl::getPpqPos(lua_State*)
{
    return readTimeInfo(getHostInfo(), 2, [](const vardun::dsp::HostTimeInfo& t) { return t.ppqPos; });
}

int LuaImpl::getTimeSigNumerator(lua_State*)
{
    return readTimeInfo(getHostInfo(), 32, [](const vardun::dsp::HostTimeInfo& t) { return static_cast<int>(t.timeSigNumerator); });
}

int LuaImpl::getTimeSigDenominator(lua_State*)
{
    return readTimeInfo(getHostInfo(), 32, [](const vardun::dsp::HostTimeInfo& t) { return static_cast<int>(t.timeSigDenominator); });
}

double LuaImpl::getTempo(lua_State*)
{
    return readTimeInfo(getHostInfo(), 0, [](const vardun::dsp::HostTimeInfo& t) { return t.tempo; });
}

bool LuaImpl::transportIsPlaying(lua_State*)
{
    return readTimeInfo(getHostInfo(), 8, [](const vardun::dsp::HostTimeInfo& t) { return t.isPlaying(); });
}

// ---- Host functions: parameters ------------------------------------------------------------------

void LuaImpl::setParameterValue(lua_State* L, Text name, float value)
{
    ParameterEntry* entry = findEntry(name);
    if (!entry)
        raiseParameterNotFound(L, name);
    // An entry can exist without a parameter when a listener was registered for a name missing
    // from gpParameterSetup; the call then does nothing. A change made inside a listener of the
    // same parameter is stopped by entry.delivering.
    if (entry->parameter)
        entry->parameter->setValue(value);
}

void LuaImpl::setParameterDisplay(lua_State* L, Text name, Text display)
{
    ParameterEntry* entry = findEntry(name);
    if (!entry)
        raiseParameterNotFound(L, name);
    if (entry->parameter) {
        entry->parameter->setDisplayText(display.str());
        entry->parameter->setValue(entry->parameter->getValue());
    }
}

float LuaImpl::getParameterValue(lua_State* L, Text name)
{
    ParameterEntry* entry = findEntry(name);
    if (!entry)
        raiseParameterNotFound(L, name);
    return entry->parameter ? entry->parameter->getValue() : 0.0f;
}

std::string LuaImpl::getParameterDisplay(lua_State* L, Text name)
{
    ParameterEntry* entry = findEntry(name);
    if (!entry)
        raiseParameterNotFound(L, name);
    return entry->parameter ? entry->parameter->getDisplay() : std::string();
}

void LuaImpl::addParameterListener(lua_State* L, Text name, Text function)
{
    // The listener set grows on the heap: not in an audio callback.
    if (inAudioCallback(L))
        RealtimeGuard::raiseUnavailable(L, "addParameterListener");
    // The name need not be known yet: the entry waits here until setupParameters joins it to a
    // parameter. Listeners form a set, so registering the same function twice still gives one
    // call.
    auto [where, inserted] = m_parameterEntries.try_emplace(name.str());
    if (inserted)
        where->second.name = where->first;
    where->second.listeners.insert(function.str());
}

void LuaImpl::removeParameterListener(lua_State* L, Text name, Text function)
{
    if (inAudioCallback(L))
        RealtimeGuard::raiseUnavailable(L, "removeParameterListener");
    ParameterEntry* entry = findEntry(name);
    // Throwing is acceptable here because the audio callback has already been turned away;
    // functions allowed there use raiseFormatted instead.
    if (!entry)
        throw std::runtime_error("parameter not found");
    const auto found = entry->listeners.find(function.str());
    if (found == entry->listeners.end())
        throw std::runtime_error("callback not found");
    entry->listeners.erase(found);
}

// ---- Host functions: persistent data -------------------------------------------------------------

Loki::NullType LuaImpl::getPersistUserData(lua_State* L, Text key)
{
    if (inAudioCallback(L))
        RealtimeGuard::raiseUnavailable(L, "getPersistUserData");
    std::vector<std::string> values;
    m_userData.getData(key.str(), values);
    // The table is left on the Lua stack as the result, with the texts in order from index 1; the
    // C++ return value carries nothing. A key without values gives an empty table.
    lua_createtable(L, static_cast<int>(values.size()), 0);  // ... table
    for (std::size_t i = 0; i < values.size(); ++i) {
        lua_pushlstring(L, values[i].data(), values[i].size());  // ... table text
        lua_rawseti(L, -2, static_cast<int>(i + 1));  // ... table
    }
    return {};
}

void LuaImpl::setPersistUserData(lua_State* L)
{
    if (inAudioCallback(L))
        RealtimeGuard::raiseUnavailable(L, "setPersistUserData");
    m_userData.fromLua(L);
}

}  // namespace kel::processing
