#pragma once
// The module part of a hosted VST 3 plug-in: loads the bundle's module with dlopen, runs its
// ModuleEntry and keeps the factory GetPluginFactory returns; unload releases the factory, runs
// ModuleExit and closes the module. Base of the VST 3 implementation. A bundle folder
// NAME.vst3 is loaded from NAME.vst3/Contents/<arch>-linux/NAME.so; a plain file is loaded as it is.
//
// Threads: load and unload on the thread that creates, restores or probes a plug-in; no lock.

#include <string>

namespace platform::vst3 {
class IPluginFactory;
}

namespace processing {

class OS_VSTPlugNode3x {
public:
    explicit OS_VSTPlugNode3x(std::string path = {}) : m_path(std::move(path)) {}
    OS_VSTPlugNode3x(const OS_VSTPlugNode3x&) = delete;
    OS_VSTPlugNode3x& operator=(const OS_VSTPlugNode3x&) = delete;
    ~OS_VSTPlugNode3x() = default;

    /// The module file of a bundle folder, or `path` itself when it is no folder. In an x86-64 build a
    /// bundle without an x86_64-linux module but with an i386-linux one answers the i386 module.
    static std::string moduleFileOf(const std::string& path);

    /// False only for an empty path. Without a module or a factory the caller sees no factory.
    /// Throws kel::processing::PluginArchitectureMissmatch for a module of another processor.
    bool load();
    /// False when releasing failed.
    bool unload();

    platform::vst3::IPluginFactory* getFactory() const noexcept { return m_factory; }
    bool hasModule() const noexcept { return m_module != nullptr; }
    const std::string& getPath() const noexcept { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }

protected:
    void* m_module = nullptr;
    std::string m_path;
    platform::vst3::IPluginFactory* m_factory = nullptr;
};

}  // namespace processing
