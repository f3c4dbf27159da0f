#include "com/ModuleDirectory.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace com {

std::string getModuleDirectory()
{
    Dl_info info{};
    // Any address inside this module names it: the module, not the host program that loaded it.
    if (dladdr(reinterpret_cast<void*>(&getModuleDirectory), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::error_code error;
    // A host that loaded the module by a relative path gets it back relative: anchor it now.
    auto path = std::filesystem::absolute(std::filesystem::path(info.dli_fname), error);
    if (error)
        path = info.dli_fname;
    if (std::filesystem::is_regular_file(path, error))
        return path.parent_path().string();
    return path.string();
}

}  // namespace com
