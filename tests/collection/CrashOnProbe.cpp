// A plug-in module that brings the loading process down in its entry point, as a broken plug-in
// does: the scan's start log must name it afterwards. It dies of SIGSEGV also where a sanitizer
// would catch the fault and end the process another way.

#include <csignal>

extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void*)
{
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    return nullptr;
}
