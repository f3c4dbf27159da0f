/*
 * Adds the host functions on top of the base object's registration and takes them off again in
 * reverse order.
 */
#include "processing/pluginTypes/script/LuaImplBase.h"

namespace kel::processing {

void LuaImplBase::registerFunctions(lua_State* L, int tableIndex)
{
    ALuaObject::registerFunctions(L, tableIndex);
    Methods::registerAll(L, tableIndex, *this);
}

void LuaImplBase::unregisterFunctions(lua_State* L)
{
    Methods::unregisterAll(uidToUnregister());
    ALuaObject::unregisterFunctions(L);
}

}  // namespace kel::processing
