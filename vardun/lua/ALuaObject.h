#pragma once
// Base of every object of the program that a Lua script can see.
//
// Binding an object into a state (createLuaObject) makes one Lua table for it: the table holds the
// uid of this binding in field "__vardun_UID", the object's methods (put there by the generated
// binding classes of vardun/lua/LuaRegisterFunction.h) and a class metatable whose "__gc",
// "__tostring" and "__eq" find the object again through the uid. Ownership: while the table lives,
// a process-wide registry holds the object by a shared pointer; when Lua collects the table, the
// binding's entries are removed and the object lives on only through its other owners. An object
// bound into two states has two bindings; collecting one never touches the other's entries.
//
// Objects are always owned by std::shared_ptr; one that no shared pointer owns cannot be bound.

#include <memory>
#include <string>

struct lua_State;

namespace vardun::lua {

/// Field of every object table that holds its uid.
inline constexpr const char* kUidKey = "__vardun_UID";

class ALuaObject : public std::enable_shared_from_this<ALuaObject> {
public:
    ALuaObject() = default;
    ALuaObject(const ALuaObject&) = delete;
    ALuaObject& operator=(const ALuaObject&) = delete;

    /// The Lua class name given at the latest binding ("" before).
    virtual std::string getClassName(lua_State* L);
    /// Whether the two values on top of the stack of `L` are equal; the base compares them raw.
    virtual bool equals(lua_State* L) const;
    /// Removes this object's methods from their registries; see uidToUnregister. Empty here.
    virtual void unregisterFunctions(lua_State* L);
    /// Text for Lua's tostring: getClassName.
    virtual std::string toString(lua_State* L);
    /// Binds the object into `L` under the Lua class `className` and leaves its new table on top of
    /// the stack. Takes the state's lock. Throws what registerFunctions throws.
    virtual void createLuaObject(lua_State* L, const std::string& className);
    /// Puts the object's methods into its table at the absolute index `tableIndex`. Empty here;
    /// a binding class calls its parent's version first.
    virtual void registerFunctions(lua_State* L, int tableIndex);
    virtual ~ALuaObject();

    /// The uid of the latest binding, a 36-character version-4 UUID text ("" before).
    const std::string& getUid() const { return m_uid; }

protected:
    /// The uid whose method entries unregisterFunctions must remove: that of the table being
    /// collected while the collection runs, getUid() otherwise.
    const std::string& uidToUnregister() const;

private:
    std::string m_uid;
    std::string m_className;
};

/// The number of live bindings of the process (tables whose objects are held). Tests and diagnostics.
std::size_t liveBindingCount();

}  // namespace vardun::lua
