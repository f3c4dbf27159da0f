/*
 * Resolves a script's proxy table to live program objects and acts on them. The table carries a
 * uid, a process-wide map turns the uid into a proxy, and the proxy locks its weak references to
 * model and view-model map to reach the component. Operations on the component pass through one
 * helper that resolves it and then checks the thread. Registration enters the proxy into the map
 * and unregistration takes it out; the type id has to be set before registration.
 */
#include "scripts/view/LuaKelObject.h"

#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "gui/IViewModelMap.h"
#include "gui/ViewObject.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "processing/model/ModelObject.h"
#include "processing/model/ObjectAddress.h"
#include "scripts/ScriptEntry.h"
#include "scripts/ScriptMenu.h"
#include "scripts/view/LuaKelObjectFactory.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/exceptions/SourceName.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"
#include "vardun/tavik/components/menus/PopupMenu.h"

namespace kel::scripts {

namespace {

using vardun::com::exceptions::IllegalStateException;

// The line comes in as an argument because __LINE__ taken here would name this helper for every
// error.
[[noreturn]] void illegalState(const char* message, int line)
{
    throw IllegalStateException(message, vardun::com::sourceName(__FILE__), std::to_string(line));
}

/// The uid-to-proxy map: bindings and collections reach it from every thread that runs a state.
class ProxyMap {
public:
    void set(const std::string& uid, const std::weak_ptr<LuaKelObject>& proxy)
    {
        // A second binding under the same uid replaces the entry instead of failing.
        std::unique_lock lock(m_guard);
        m_proxies[uid] = proxy;
    }
    void erase(const std::string& uid)
    {
        // Locals die in reverse order, so declaring this one before the lock releases the mutex
        // first; dropping the weak reference, which may free its control block, then happens
        // outside the exclusive section.
        std::weak_ptr<LuaKelObject> removed;  // released after the guard
        std::unique_lock lock(m_guard);
        auto found = m_proxies.find(uid);
        if (found == m_proxies.end())
            return;
        removed = std::move(found->second);
        m_proxies.erase(found);
    }
    std::shared_ptr<LuaKelObject> find(const std::string& uid) const
    {
        std::shared_lock lock(m_guard);
        auto found = m_proxies.find(uid);
        // An entry whose proxy has already died yields null from lock(), so callers can't tell it
        // from an unknown uid.
        return found == m_proxies.end() ? nullptr : found->second.lock();
    }

private:
    mutable std::shared_mutex m_guard;
    std::unordered_map<std::string, std::weak_ptr<LuaKelObject>> m_proxies;
};

ProxyMap& proxyMap()
{
    static auto* map = new ProxyMap;  // never destroyed: states may close during exit
    return *map;
}

}  // namespace

LuaKelObject::~LuaKelObject() = default;

std::string LuaKelObject::getClassName(lua_State*)
{
    return getComponentOnWindowThread()->getName();
}

bool LuaKelObject::equals(lua_State* L) const
{
    try {
        // Index -2 still names the left operand in the second call because fromStack restores the
        // stack. A non-table, an unregistered uid or a vanished model throws, and the handler
        // turns each into false.
        const auto right = fromStack(L, -1);
        const auto left = fromStack(L, -2);
        return right->getModelObject() == left->getModelObject();
    } catch (...) {
        return false;
    }
}

void LuaKelObject::unregisterFunctions(lua_State* L)
{
    // The entry goes before the base unregisters, so findByUid stops returning this proxy first.
    proxyMap().erase(uidToUnregister());
    LuaKelObjectBase::unregisterFunctions(L);
}

void LuaKelObject::registerFunctions(lua_State* L, int table)
{
    LuaKelObjectBase::registerFunctions(L, table);
    // shared_from_this needs a shared_ptr that already owns the proxy; bind provides it by
    // wrapping the new object before createLuaObject. The map keeps a weak reference and so
    // doesn't prolong the proxy's life.
    proxyMap().set(getUid(), std::static_pointer_cast<LuaKelObject>(shared_from_this()));
    if (m_typeId.empty())
        illegalState("internal error: missing typeid", __LINE__);
    // `table` is used after this push, so it has to be an absolute index: a relative -1 would by
    // then name the string. lua_setfield pops the string again.
    lua_pushstring(L, m_typeId.c_str());  // ... table typeId
    lua_setfield(L, table, "__keltype");  // ... table
}

LuaKelObject::Pair LuaKelObject::getLocation(lua_State*)
{
    const auto component = getComponentOnWindowThread();
    const auto& location = component->getLocation();
    return Pair(static_cast<float>(location.x), static_cast<float>(location.y));
}

void LuaKelObject::setLocation(lua_State*, float x, float y)
{
    const auto component = getComponentOnWindowThread();
    // The lock is taken after the thread check, so a call from the wrong thread fails without
    // waiting for it.
    auto guard = VARDUN_TIMED_LOCK(component->getTreeLock(), vardun::com::kLockWaitDefault);
    component->setLocation(x, y);
}

LuaKelObject::Pair LuaKelObject::getSize(lua_State*)
{
    const auto size = getComponentOnWindowThread()->getSize();
    return Pair(static_cast<float>(size.width), static_cast<float>(size.height));
}

void LuaKelObject::setSize(lua_State*, float width, float height)
{
    getComponentOnWindowThread()->setSize(width, height);
}

void LuaKelObject::setName(lua_State*, const std::string& name)
{
    // Stays outside the try block: a failed lookup already carries the "view object is not
    // available" prefix, which the handler below would add a second time.
    const auto component = getComponentOnWindowThread();
    try {
        component->setName(name);
        // The model gets the name too, because LuaKelParameter::getName falls back to it when no
        // component is found.
        getModelObject()->setName(name);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("view object is not available: ") + e.what());
    }
}

std::string LuaKelObject::getName(lua_State*)
{
    return getComponentOnWindowThread()->getName();
}

std::string LuaKelObject::getTypeId(lua_State*)
{
    // Parsing the id as an address lets the domain be dropped: "kel.lua.io.Input" comes back as
    // "io.Input".
    const processing::ObjectAddress address(m_typeId);
    return address.group + "." + address.type;
}

void LuaKelObject::setMenu(lua_State* L)
{
    const auto component = getComponentOnWindowThread();
    // The menu stores the action, so the view is captured weakly to keep the menu from holding it
    // alive. With no view left, the action does nothing.
    const std::weak_ptr<gui::components::KelCircuidView> view =
        component->getFirstContainer<gui::components::KelCircuidView>();
    auto menu = ScriptMenu::build(L, [L, view](const std::string& action) {
        if (view.lock())  // a component's actions end with its circuit view
            runMenuAction(L, action, " failed for unkown reason", __FILE__, __LINE__);
    });
    component->setComponentPopupMenu(menu);
}

std::string LuaKelObject::getViewId(lua_State*)
{
    std::ostringstream text;
    // The id is the component's address as text, so it identifies the component only while that
    // lives; a later one may get the same address. Only the pointer is read, hence no
    // window-thread check.
    text << static_cast<const void*>(getViewObject().get());
    return text.str();
}

LuaKelObject::ComponentPtr LuaKelObject::getViewObject()
{
    const ModelPtr model = getModelObject();
    const MapPtr map = m_viewModelMap.lock();
    if (!map)
        illegalState("get: model2view map == NULL", __LINE__);
    // A view that exists but isn't a KelComponent fails the cast and is reported like a missing
    // one. The model was resolved first, so its loss is reported ahead of a lost map.
    auto component = std::dynamic_pointer_cast<gui::components::KelComponent>(map->getView(model));
    if (!component)
        illegalState("get: view object == NULL", __LINE__);
    return component;
}

LuaKelObject::ComponentPtr LuaKelObject::getViewObjectOrRaise()
{
    // Failures of either sort leave as std::runtime_error, so callers don't see the
    // IllegalStateException type of getViewObject.
    try {
        return getViewObject();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("view object is not available: ") + e.what());
    } catch (...) {
        throw std::runtime_error("view object is not available");
    }
}

LuaKelObject::ComponentPtr LuaKelObject::getComponentOnWindowThread()
{
    auto component = getViewObjectOrRaise();
    // The lookup has to come first, since the check takes the component whose window thread is
    // required.
    requireWindowThread(*component);
    return component;
}

LuaKelObject::ModelPtr LuaKelObject::getModelObject()
{
    ModelPtr model = m_modelObject.lock();
    if (!model)
        illegalState("get: model object == NULL", __LINE__);
    return model;
}

void LuaKelObject::setModelObject(const ModelPtr& model)
{
    if (!model)
        illegalState("set: model object == NULL", __LINE__);
    // Held weakly, so the proxy doesn't keep the model alive. The null check precedes the
    // assignment, so a refused call leaves the earlier reference in place.
    m_modelObject = model;
}

void LuaKelObject::setViewModelMap(const MapPtr& map)
{
    if (!map)
        illegalState("set: model2view == NULL", __LINE__);
    m_viewModelMap = map;
}

LuaKelObject::MapPtr LuaKelObject::getViewModelMap()
{
    MapPtr map = m_viewModelMap.lock();
    if (!map)
        illegalState("set: modelMap == NULL", __LINE__);
    return map;
}

std::shared_ptr<LuaKelObject> LuaKelObject::fromStack(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TTABLE)
        illegalState("argument is no valid object", __LINE__);
    lua_getfield(L, index, vardun::lua::kUidKey);  // ... uid
    // Tests the exact type because lua_isstring would accept a number as well. lua_settop with -2
    // pops one value, here and below.
    if (lua_type(L, -1) != LUA_TSTRING) {
        lua_settop(L, -2);
        illegalState("missing uuid", __LINE__);
    }
    // Copied before the pop, since Lua may collect the string once it is off the stack.
    const std::string uid = lua_tostring(L, -1);
    lua_settop(L, -2);  // ...
    auto proxy = findByUid(uid);
    if (!proxy)
        illegalState("object isn't registered in view", __LINE__);
    return proxy;
}

std::shared_ptr<LuaKelObject> LuaKelObject::findByUid(const std::string& uid)
{
    return proxyMap().find(uid);
}

std::string LuaKelObject::scriptKind(const std::string& typeName)
{
    processing::ObjectAddress address(typeName);
    // Only the domain changes: "kel.gui.io.Input" becomes "kel.lua.io.Input".
    address.domain = "lua";
    return address.toString();
}

void LuaKelObject::createScriptObject(lua_State* L, const ComponentPtr& component)
{
    const MapPtr map = getViewModelMap();
    if (!component || component->getTypeName().empty())
        throw std::runtime_error("empty not supported");
    const std::string kind = scriptKind(component->getTypeName());
    auto& factory = LuaKelObjectFactory::instance();
    // For an unknown kind the factory returns empty and pushes nothing, so without this test the
    // caller would take whatever lay on top of the stack for the new proxy.
    if (!factory.hasCreator(kind))
        throw std::runtime_error(kind + " not supported");
    factory.create(kind, L, map->getModel(component), map);
}

}  // namespace kel::scripts
