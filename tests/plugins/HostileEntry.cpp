// VST 2 modules that a plug-in scan must survive, each going wrong in its entry point as broken
// plug-ins do; one source built per kind (HE_KIND):
//   1 hostileCrash: dies of SIGSEGV (also where a sanitizer would catch the fault another way)
//   2 hostileAbort: aborts
//   3 hostileExit: ends the process with status 3
//   4 hostileHang: never returns
//   5 hostileNull: returns no effect

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#ifndef HE_KIND
#define HE_KIND 5
#endif

extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void*)
{
#if HE_KIND == 1
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
#elif HE_KIND == 2
    std::abort();
#elif HE_KIND == 3
    std::exit(3);
#elif HE_KIND == 4
    for (;;)
        ::pause();
#endif
    return nullptr;
}
