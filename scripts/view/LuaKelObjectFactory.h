#pragma once
// Turns a model object into the proxy of the right class by a script kind: "kel.lua." followed by a
// group and a type ("kel.lua.io.Input", "kel.lua.connection.IO", "kel.lua.internal.Volume"). The
// standard kinds (IOs, the two proxied connection kinds, knobs, and a processor kind for every key of
// the view factory) are filed by registerStandardCreators, which instance() runs once on first use:
// after static initialisation, so the view factory's keys are all there.
//
// Threads: any; the creators' map has a lock. A creator binds into the state the caller holds.

#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

struct lua_State;

namespace kel::processing {
class ModelObject;
}

namespace kel::gui {
class IViewModelMap;
}

namespace kel::scripts {

class LuaKelObject;

class LuaKelObjectFactory {
public:
    using ModelPtr = std::shared_ptr<processing::ModelObject>;
    using MapPtr = std::shared_ptr<gui::IViewModelMap>;
    using Creator = std::function<std::shared_ptr<LuaKelObject>(lua_State*, const ModelPtr&, const MapPtr&)>;
    /// A creation function: the kind it was filed under becomes the proxy's type id.
    using CreateFunction = std::shared_ptr<LuaKelObject> (*)(lua_State*, const ModelPtr&, const MapPtr&,
                                                             const std::string&);

    /// The process-wide factory, with the standard kinds filed.
    static LuaKelObjectFactory& instance();

    /// Files `creator` under `kind`; false, keeping the first, when one is filed already.
    bool registerCreator(const std::string& kind, Creator creator);
    /// Files `create` bound to `kind`.
    bool registerFunction(const std::string& kind, CreateFunction create);
    /// The proxy made by the creator of `kind`, its table on top of the stack; empty, and nothing
    /// pushed, when no creator is filed.
    std::shared_ptr<LuaKelObject> create(const std::string& kind, lua_State* L, const ModelPtr& model,
                                         const MapPtr& map) const;
    bool hasCreator(const std::string& kind) const;

    /// Files the standard kinds; false when any was filed before.
    bool registerStandardCreators();

private:
    mutable std::shared_mutex m_guard;
    std::map<std::string, Creator> m_creators;
};

}  // namespace kel::scripts
