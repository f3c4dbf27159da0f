#pragma once
// The proxy of an input, output, entry or exit ("lua_io"): the object methods alone.

#include "scripts/view/LuaKelIOBase.h"

namespace kel::scripts {

class LuaKelIO : public LuaKelIOBase {
public:
    /// A new proxy bound into `L` under "lua_io" with `typeId`, its table on top of the stack.
    static std::shared_ptr<LuaKelObject> create(lua_State* L, const ModelPtr& model, const MapPtr& map,
                                                const std::string& typeId);
    ~LuaKelIO() override;
};

}  // namespace kel::scripts
