#pragma once
// The plug-in instance's script functions as a script plug-in joins them to its own Lua state. The
// editor's script controller implements it; the plug-in object hands it out through IHostInfo, so a
// script plug-in reaches the instance's API without knowing the editor's scripts.

#include "processing/pluginTypes/script/ScriptContext.h"

namespace kel::processing {

class IScriptApi {
public:
    virtual ~IScriptApi() = default;

    /// Puts the API into the global table "kel" of the context's state, bound to `context`; leaves
    /// one value more on the stack (the table, or what "kel" held before). `restricted` leaves out
    /// what only the editor's own scripts may call; `withView` adds the script view of the circuit.
    /// The caller holds the state.
    virtual void registerApi(const scripts::ScriptContext& context, bool restricted, bool withView) = 0;
};

}  // namespace kel::processing
