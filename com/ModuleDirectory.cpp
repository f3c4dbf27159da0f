#include "com/ModuleDirectory.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace com {

namespace {

// Any address inside this module names it: the module, not the host program that loaded it.
bool describeThisModule(Dl_info& info)
{
    return dladdr(reinterpret_cast<void*>(&describeThisModule), &info) != 0;
}

}  // namespace

std::string getModuleDirectory()
{
    Dl_info info{};
    if (!describeThisModule(info) || info.dli_fname == nullptr)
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

void* getModuleHandle()
{
    Dl_info info{};
    return describeThisModule(info) ? info.dli_fbase : nullptr;
}

}  // namespace com
