#include "com/ModuleDirectory.h"

#include <dlfcn.h>

#include "vardun/com/Process.h"

namespace com {

std::string getModuleDirectory()
{
    return vardun::com::getModuleFolder();
}

void* getModuleHandle()
{
    Dl_info info{};
    // Any address inside this module names it: the module, not the host program that loaded it.
    return dladdr(reinterpret_cast<void*>(&getModuleHandle), &info) != 0 ? info.dli_fbase : nullptr;
}

}  // namespace com
