/*
 * Each binding class pairs pure virtual methods with a Methods list that ties a script name to a
 * member pointer. Its registerFunctions enters that list into a Lua table with the object as
 * target, and its unregisterFunctions takes the list out again. A call by name goes through the
 * member pointer to the override in the concrete class. Probe's setters leave a line of text in
 * calls, which lastCall returns, while its getters give fixed values. Registration runs from base
 * to derived and unregistration from derived to base, so an override must keep calling its parent.
 */
#pragma once
// Script classes for the binding tests: ProbeBase declares methods of every argument and result kind
// the binding supports, Probe records what reaches it; OtherBase/Other is a second, unrelated class.

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "vardun/com/exceptions/Exception.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaMap.h"
#include "vardun/lua/LuaRegisterFunction.h"
#include "vardun/lua/LuaSequence.h"

namespace corvane::test {

using vardun::lua::LuaMap;
using vardun::lua::LuaSequence;
using vardun::lua::Method;
using vardun::lua::MethodList;

// A new script method needs three edits: the pure virtual here, an entry in Methods, and an
// override in Probe, without which Probe stays abstract.
class ProbeBase : public vardun::lua::ALuaObject {
public:
    virtual void setLocation(lua_State* L, float x, float y) = 0;
    virtual void setSize(lua_State* L, int width, int height) = 0;
    virtual void setNames(lua_State* L, const std::string& first, const std::string& second) = 0;
    virtual void setValue(lua_State* L, const std::string& key, float value) = 0;
    virtual void setFlag(lua_State* L, bool on) = 0;
    virtual void setRatio(lua_State* L, double ratio) = 0;
    virtual void setList(lua_State* L, const LuaSequence<std::string>& list) = 0;
    virtual void setMap(lua_State* L, const LuaMap<std::string, float>& map) = 0;
    virtual void stop(lua_State* L) = 0;
    virtual int getCount(lua_State* L) = 0;
    virtual float getGain(lua_State* L) = 0;
    virtual double getRatio(lua_State* L) = 0;
    virtual bool isOn(lua_State* L) = 0;
    virtual std::string getTitle(lua_State* L) = 0;
    virtual LuaSequence<std::string> getList(lua_State* L) = 0;
    virtual boost::tuple<float, float> getLocation(lua_State* L) = 0;
    virtual Loki::NullType pushOwn(lua_State* L) = 0;
    virtual boost::tuple<Loki::NullType, Loki::NullType> pushTwo(lua_State* L) = 0;
    virtual void fail(lua_State* L, const std::string& how) = 0;
    virtual void callGlobal(lua_State* L, const std::string& name) = 0;
    virtual void dropSelf(lua_State* L) = 0;

    void registerFunctions(lua_State* L, int table) override
    {
        // The parent fills the table first, then this class adds its own names to the same table.
        ALuaObject::registerFunctions(L, table);
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        // Mirrors registerFunctions in reverse: this class's entries go while the parent's
        // registration still stands.
        Methods::unregisterAll(uidToUnregister());
        ALuaObject::unregisterFunctions(L);
    }

    using Methods = MethodList<
        Method<"setLocation", &ProbeBase::setLocation>, Method<"setSize", &ProbeBase::setSize>,
        Method<"setNames", &ProbeBase::setNames>, Method<"setValue", &ProbeBase::setValue>,
        Method<"setFlag", &ProbeBase::setFlag>, Method<"setRatio", &ProbeBase::setRatio>,
        Method<"setList", &ProbeBase::setList>, Method<"setMap", &ProbeBase::setMap>,
        Method<"stop", &ProbeBase::stop>, Method<"getCount", &ProbeBase::getCount>,
        Method<"getGain", &ProbeBase::getGain>, Method<"getRatio", &ProbeBase::getRatio>,
        Method<"isOn", &ProbeBase::isOn>, Method<"getTitle", &ProbeBase::getTitle>,
        Method<"getList", &ProbeBase::getList>, Method<"getLocation", &ProbeBase::getLocation>,
        Method<"pushOwn", &ProbeBase::pushOwn>, Method<"pushTwo", &ProbeBase::pushTwo>,
        Method<"fail", &ProbeBase::fail>, Method<"callGlobal", &ProbeBase::callGlobal>,
        Method<"dropSelf", &ProbeBase::dropSelf>>;
};

class Probe : public ProbeBase {
public:
    // Counts ProbeChild objects too, since they are built through Probe's constructor. It is
    // atomic, so objects may come and go on different threads.
    inline static std::atomic<int> s_alive{0};
    // Stays -1 until dropSelf has run. Being static, it outlives the object and keeps its value
    // from one test to the next.
    inline static int s_aliveAfterDrop = -1;

    Probe() { ++s_alive; }
    ~Probe() override { --s_alive; }

    // std::to_string writes six decimals, so (1, 2.5) is recorded as
    // "setLocation(1.000000,2.500000)".
    void setLocation(lua_State*, float x, float y) override { record("setLocation", std::to_string(x) + "," + std::to_string(y)); }
    // Integers get no decimals: (3, 4) becomes "setSize(3,4)".
    void setSize(lua_State*, int width, int height) override { record("setSize", std::to_string(width) + "," + std::to_string(height)); }
    void setNames(lua_State*, const std::string& first, const std::string& second) override { record("setNames", first + "|" + second); }
    void setValue(lua_State*, const std::string& key, float value) override { record("setValue", key + "=" + std::to_string(value)); }
    void setFlag(lua_State*, bool on) override { record("setFlag", on ? "true" : "false"); }
    void setRatio(lua_State*, double ratio) override { record("setRatio", std::to_string(ratio)); }
    void setList(lua_State*, const LuaSequence<std::string>& list) override
    {
        std::string text;
        // A semicolon follows each item, the last one too: {"a", "b"} gives "setList(a;b;)" and an
        // empty list "setList()".
        for (const auto& item : list)
            text += item + ";";
        record("setList", text);
    }
    void setMap(lua_State*, const LuaMap<std::string, float>& map) override
    {
        std::string text;
        // Values have six decimals here as well: gain = 0.5 gives "setMap(gain=0.500000;)".
        for (const auto& [key, value] : map)
            text += key + "=" + std::to_string(value) + ";";
        record("setMap", text);
    }
    void stop(lua_State*) override { record("stop", ""); }
    // The getters record nothing, so lastCall still shows the call before them.
    int getCount(lua_State*) override { return 7; }
    float getGain(lua_State*) override { return 0.5f; }
    double getRatio(lua_State*) override { return 2.25; }
    bool isOn(lua_State*) override { return true; }
    std::string getTitle(lua_State*) override { return "probe"; }
    LuaSequence<std::string> getList(lua_State*) override { return {"x", "y"}; }
    boost::tuple<float, float> getLocation(lua_State*) override { return {3.0f, 4.0f}; }
    // The NullType result carries no value itself; what the method leaves on the Lua stack is the
    // result.
    Loki::NullType pushOwn(lua_State* L) override
    {
        lua_pushstring(L, "own");
        return {};
    }
    boost::tuple<Loki::NullType, Loki::NullType> pushTwo(lua_State* L) override
    {
        // One push for each NullType in the tuple, in result order: 1 first, then 2 on top.
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 2);
        return {};
    }
    // The text in how picks the kind of failure; any other text returns normally.
    void fail(lua_State* L, const std::string& how) override
    {
        if (how == "runtime")
            throw std::runtime_error("boom");
        if (how == "deadlock")
            throw vardun::com::DeadLockException("deadlock exception", "tests/lua/Probe", "1");
        if (how == "outOfBounds")
            throw vardun::lua::OutOfBoundsEx{};
        // An int has no std::exception base, so only a handler for int or a catch (...) gets hold
        // of it.
        if (how == "int")
            throw 42;
        // luaL_error does not return: it leaves the method as a Lua error instead of a thrown C++
        // type chosen here.
        if (how == "lua")
            luaL_error(L, "raised by Lua inside the method");
    }
    // Enters Lua again from a method that Lua itself may be running. The global is called without
    // arguments and its results are dropped.
    void callGlobal(lua_State* L, const std::string& name) override
    {
        lua_getglobal(L, name.c_str());
        vardun::lua::protectedCall(L, 0, 0);
    }
    // Works only if the script holds the object in a global named probe. Lua frees an object with
    // a finalizer in a later cycle than the one that runs the finalizer, hence two collections.
    void dropSelf(lua_State* L) override
    {
        // The script's only reference goes, and a full collection runs, while this call is active.
        vardun::lua::executeString(L, "probe = nil collectgarbage('collect') collectgarbage('collect')");
        // Both names are static, so this line does not touch the object. With a single Probe, 1
        // means it outlived the collections and 0 that it was destroyed during its own call.
        s_aliveAfterDrop = s_alive.load();
    }

    void record(const std::string& method, const std::string& arguments) { calls.push_back(method + "(" + arguments + ")"); }
    // The check for an empty vector is needed because back() on one is undefined.
    std::string lastCall() const { return calls.empty() ? std::string() : calls.back(); }

    std::vector<std::string> calls;
};

/// A binding class that derives from a bound class: its table holds both classes' methods.
class ProbeChildBase : public Probe {
public:
    virtual std::string childName(lua_State* L) = 0;

    // The Methods of this class hides the one inherited from ProbeBase, so the inherited names
    // reach the table only through the call to Probe::registerFunctions.
    void registerFunctions(lua_State* L, int table) override
    {
        Probe::registerFunctions(L, table);
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        Methods::unregisterAll(uidToUnregister());
        Probe::unregisterFunctions(L);
    }

private:
    using Methods = MethodList<Method<"childName", &ProbeChildBase::childName>>;
};

// Completes the chain with the one method that ProbeChildBase leaves open; everything else comes
// from Probe.
class ProbeChild : public ProbeChildBase {
public:
    std::string childName(lua_State*) override { return "child"; }
};

class OtherBase : public vardun::lua::ALuaObject {
public:
    virtual void start(lua_State* L) = 0;

    void registerFunctions(lua_State* L, int table) override
    {
        ALuaObject::registerFunctions(L, table);
        // Only "start" is added here, so this table has none of the Probe names.
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        Methods::unregisterAll(uidToUnregister());
        ALuaObject::unregisterFunctions(L);
    }

private:
    using Methods = MethodList<Method<"start", &OtherBase::start>>;
};

class Other : public OtherBase {
public:
    void start(lua_State*) override { ++starts; }
    // Counted per object, unlike Probe's static counters, so two Other objects can be told apart.
    int starts = 0;
};

}  // namespace corvane::test
