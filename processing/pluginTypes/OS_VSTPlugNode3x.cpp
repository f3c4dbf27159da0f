#include "processing/pluginTypes/OS_VSTPlugNode3x.h"

#include <dlfcn.h>

#include <filesystem>

#include "com/qebError/QEBError.h"
#include "platform/vst3/IPluginFactory.h"
#include "processing/hosting/ModuleFiles.h"
#include "processing/pluginTypes/PluginFactory.h"

namespace processing {

namespace vst3 = platform::vst3;

namespace {

#if defined(__x86_64__)
const char* const kArchitectureFolder = "x86_64-linux";
#elif defined(__aarch64__)
const char* const kArchitectureFolder = "aarch64-linux";
#elif defined(__i386__)
const char* const kArchitectureFolder = "i386-linux";
#else
const char* const kArchitectureFolder = "unknown-linux";
#endif

}  // namespace

std::string OS_VSTPlugNode3x::moduleFileOf(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path bundle(path);
    if (!std::filesystem::is_directory(bundle, error))
        return path;
    const auto name = bundle.filename().empty() ? bundle.parent_path().stem() : bundle.stem();
    const auto file = bundle / "Contents" / kArchitectureFolder / (name.string() + ".so");
#if defined(__x86_64__)
    // A bundle built only for i386 is run by the i386 bridge: its module is the one to look at.
    if (const auto i386 = bundle / "Contents" / "i386-linux" / (name.string() + ".so");
        !std::filesystem::exists(file, error) && std::filesystem::exists(i386, error))
        return i386.string();
#endif
    return file.string();
}

bool OS_VSTPlugNode3x::load()
{
    if (m_path.empty())
        return false;
    const std::string file = moduleFileOf(m_path);
    kel::processing::PluginFactory::checkArchitecture(file);
    dlerror();
    m_module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module == nullptr) {
        writeModuleLog("Err " + lastErrorText());
        return true;
    }
    if (auto entry = reinterpret_cast<vst3::ModuleEntryProc>(dlsym(m_module, "ModuleEntry"))) {
        bool entered = false;
        try {
            entered = entry(m_module);
        } catch (...) {
            entered = false;
        }
        if (!entered) {
            dlclose(m_module);
            m_module = nullptr;
            return true;
        }
    }
    if (auto getFactory = reinterpret_cast<vst3::GetFactoryProc>(dlsym(m_module, "GetPluginFactory"))) {
        try {
            m_factory = getFactory();
        } catch (...) {
            m_factory = nullptr;
        }
    }
    return true;
}

bool OS_VSTPlugNode3x::unload()
{
    try {
        if (m_factory != nullptr) {
            m_factory->release();
            m_factory = nullptr;
        }
        if (m_module != nullptr) {
            if (auto exit = reinterpret_cast<vst3::ModuleExitProc>(dlsym(m_module, "ModuleExit")))
                exit();
            if (dlclose(m_module) != 0)
                QEB_THROW(com::qebError::DllError, "dll unload failed:" + lastErrorText());
            m_module = nullptr;
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace processing
