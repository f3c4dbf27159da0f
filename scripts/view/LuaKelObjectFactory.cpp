/*
 * Maps kind strings to creators and runs the matching one to push a proxy. Plain creation
 * functions are wrapped so that the kind they were filed under travels on as the type id. The
 * first call of instance() files the standard kinds, and concurrent callers wait until that is
 * done.
 */
#include "scripts/view/LuaKelObjectFactory.h"

#include <mutex>
#include <vector>

#include "gui/ViewFactory.h"
#include "scripts/view/LuaKelConnection.h"
#include "scripts/view/LuaKelIO.h"
#include "scripts/view/LuaKelParameter.h"
#include "scripts/view/LuaKelParameterConnection.h"
#include "scripts/view/LuaKelProcessor.h"
#include "vardun/com/SingletonHolder.h"

namespace kel::scripts {

LuaKelObjectFactory& LuaKelObjectFactory::instance()
{
    auto& factory = vardun::com::SingletonHolder<LuaKelObjectFactory>::instance();
    static std::once_flag filed;
    // The filing works on the captured reference and must not call instance() itself, as it would
    // then wait on the very flag it is completing.
    std::call_once(filed, [&factory] { factory.registerStandardCreators(); });
    return factory;
}

bool LuaKelObjectFactory::registerCreator(const std::string& kind, Creator creator)
{
    std::unique_lock lock(m_guard);
    return m_creators.emplace(kind, std::move(creator)).second;
}

bool LuaKelObjectFactory::registerFunction(const std::string& kind, CreateFunction create)
{
    return registerCreator(kind, [create, kind](lua_State* L, const ModelPtr& model, const MapPtr& map) {
        return create(L, model, map, kind);
    });
}

std::shared_ptr<LuaKelObject> LuaKelObjectFactory::create(const std::string& kind, lua_State* L,
                                                          const ModelPtr& model, const MapPtr& map) const
{
    Creator creator;
    {
        std::shared_lock lock(m_guard);
        auto found = m_creators.find(kind);
        if (found == m_creators.end())
            return nullptr;
        // Copied so that the creator runs after the lock is released; it may then use the factory
        // itself without blocking on the mutex.
        creator = found->second;
    }
    return creator(L, model, map);
}

bool LuaKelObjectFactory::hasCreator(const std::string& kind) const
{
    std::shared_lock lock(m_guard);
    return m_creators.count(kind) != 0;
}

bool LuaKelObjectFactory::registerStandardCreators()
{
    bool all = registerFunction("kel.lua.io.Input", &LuaKelIO::create) &&
               registerFunction("kel.lua.io.Output", &LuaKelIO::create) &&
               registerFunction("kel.lua.io.Entry", &LuaKelIO::create) &&
               registerFunction("kel.lua.io.Exit", &LuaKelIO::create);
    // `all` stands last so that the registration runs even after an earlier one returned false;
    // placed first, it would short-circuit the call.
    all = registerFunction("kel.lua.connection.IO", &LuaKelConnection::create) && all;
    all = registerFunction("kel.lua.connection.Parameter", &LuaKelParameterConnection::create) && all;
    all = registerFunction("kel.lua.parameter.StdKnob", &LuaKelParameter::create) && all;
    std::vector<std::string> keys;
    gui::ViewFactory::instance().getTypeNames(keys);
    for (const std::string& key : keys)
        all = registerFunction(LuaKelObject::scriptKind("kel.gui." + key), &LuaKelProcessor::create) && all;
    return all;
}

}  // namespace kel::scripts
