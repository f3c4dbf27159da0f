#pragma once
// What the editor's script functions need of the plug-in object: its open and close, its state as a
// chunk, the scripts' persistent data it stores with that state, and the editor the wrapper handed to
// the host. The plug-in object implements it and hands itself to its script controller.
//
// Threads: as the plug-in object's own calls of the same names.

#include <cstdint>
#include <memory>

namespace platform::vst2 {
class AEffEditor;
}

namespace kel::scripts {

class LuaUserData;

class IScriptPlug {
public:
    virtual ~IScriptPlug() = default;

    virtual void open() = 0;
    virtual void close() = 0;
    /// The whole state; the buffer stays valid until the next call. 0 after a failure.
    virtual std::int32_t getChunk(void** data) = 0;
    /// Loads a state written by getChunk; `size` on success.
    virtual std::int32_t setChunk(const void* data, std::int32_t size, std::int32_t version) = 0;
    /// The scripts' persistent data, stored with the state.
    virtual const std::shared_ptr<LuaUserData>& getScriptData() const noexcept = 0;
    /// The editor the wrapper handed to the host, or null.
    virtual platform::vst2::AEffEditor* getEditor() = 0;
};

}  // namespace kel::scripts
