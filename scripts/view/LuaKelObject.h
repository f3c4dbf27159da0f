#pragma once
// The script object (proxy) of one circuit object: it refers weakly to a model object of the
// processing model and, through the view-model map, to the circuit component that shows it, so a
// script that keeps proxies keeps nothing of a removed circuit alive; a proxy whose object is gone
// raises an error when used. Proxies are made anew for every object a script obtains (through
// LuaKelObjectFactory) and compare equal when they stand for the same model object.
//
// A process-wide map from each binding's uid to its proxy lets the program find the proxy behind a
// table a script passes (fromStack); an entry lives from binding to collection. The map has a lock.
//
// Threads: the script's thread. Methods that touch the component (location, size, name, menu)
// refuse any thread but the component's window thread; the others only read the model.

#include <memory>
#include <string>

#include "scripts/view/LuaKelObjectBase.h"

namespace kel::processing {
class ModelObject;
}

namespace kel::gui {
class IViewModelMap;
namespace components {
class KelCircuidView;
class KelComponent;
}  // namespace components
}  // namespace kel::gui

namespace kel::scripts {

class LuaKelObject : public LuaKelObjectBase {
public:
    using ComponentPtr = std::shared_ptr<gui::components::KelComponent>;
    using ModelPtr = std::shared_ptr<processing::ModelObject>;
    using MapPtr = std::shared_ptr<gui::IViewModelMap>;

    ~LuaKelObject() override;

    /// The component's name (Lua's tostring).
    std::string getClassName(lua_State* L) override;
    /// Whether the two proxy tables on top of the stack stand for the same model object; false for
    /// anything else, without an error.
    bool equals(lua_State* L) const override;
    void unregisterFunctions(lua_State* L) override;
    /// The object methods, the uid entry and the field "__keltype". IllegalStateException
    /// "internal error: missing typeid" without a type id.
    void registerFunctions(lua_State* L, int table) override;

    Pair getLocation(lua_State* L) override;
    void setLocation(lua_State* L, float x, float y) override;
    Pair getSize(lua_State* L) override;
    void setSize(lua_State* L, float width, float height) override;
    void setName(lua_State* L, const std::string& name) override;
    std::string getName(lua_State* L) override;
    std::string getTypeId(lua_State* L) override;
    void setMenu(lua_State* L) override;
    std::string getViewId(lua_State* L) override;

    /// The component that shows the model object. IllegalStateException "get: model object ==
    /// NULL", "get: model2view map == NULL" or "get: view object == NULL".
    virtual ComponentPtr getViewObject();
    /// getViewObject; failures as "view object is not available: " + text.
    ComponentPtr getViewObjectOrRaise();
    /// IllegalStateException "get: model object == NULL" once the model object is gone.
    virtual ModelPtr getModelObject();

    /// IllegalStateException "set: model object == NULL" for an empty pointer.
    void setModelObject(const ModelPtr& model);
    /// IllegalStateException "set: model2view == NULL" for an empty pointer.
    void setViewModelMap(const MapPtr& map);
    /// IllegalStateException "set: modelMap == NULL" once the map is gone.
    MapPtr getViewModelMap();
    void setTypeId(const std::string& typeId) { m_typeId = typeId; }
    const std::string& getTypeIdText() const { return m_typeId; }

    /// The proxy of the object table at `index`: IllegalStateException "argument is no valid
    /// object", "missing uuid" or "object isn't registered in view". The stack is left as found.
    static std::shared_ptr<LuaKelObject> fromStack(lua_State* L, int index);
    /// The live proxy bound under `uid`; empty when there is none.
    static std::shared_ptr<LuaKelObject> findByUid(const std::string& uid);

    /// Pushes the proxy of `component` (a component of this proxy's view-model map):
    /// std::runtime_error "empty not supported" or "<kind> not supported" when it has no proxy kind.
    void createScriptObject(lua_State* L, const ComponentPtr& component);

    /// The script kind of a component type name: its address with the domain "lua".
    static std::string scriptKind(const std::string& typeName);

    /// A new proxy of class T bound into `L` under `className`, its table left on top: the creation
    /// steps every proxy class shares (nothing is bound when model object or map is empty).
    template <class T>
    static std::shared_ptr<T> bind(lua_State* L, const ModelPtr& model, const MapPtr& map, const std::string& typeId,
                                   const std::string& className)
    {
        std::shared_ptr<T> proxy(new T);
        proxy->setModelObject(model);
        proxy->setViewModelMap(map);
        proxy->setTypeId(typeId);
        proxy->createLuaObject(L, className);
        return proxy;
    }

protected:
    LuaKelObject() = default;

    /// The component's window-thread rule, then the component.
    ComponentPtr getComponentOnWindowThread();

private:
    std::weak_ptr<gui::IViewModelMap> m_viewModelMap;
    std::weak_ptr<processing::ModelObject> m_modelObject;
    std::string m_typeId;
};

}  // namespace kel::scripts
