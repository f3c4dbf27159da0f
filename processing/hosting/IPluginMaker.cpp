/*
 * Keeps one process-wide pointer to the registered maker: install writes it, and instance reads it
 * and throws while it is null.
 */
#include "processing/hosting/IPluginMaker.h"

#include <atomic>

#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

namespace {

std::atomic<IPluginMaker*>& installed()
{
    // Being local to the function, it is initialised on first use, so install also works during
    // static initialisation.
    static std::atomic<IPluginMaker*> maker{nullptr};
    return maker;
}

}  // namespace

IPluginMaker& IPluginMaker::instance()
{
    auto* maker = installed().load();
    if (maker == nullptr)
        throw vardun::com::exceptions::IllegalStateException("no plug-in factory in this program", "processing/hosting/IPluginMaker",
                                                             std::to_string(__LINE__));
    return *maker;
}

void IPluginMaker::install(IPluginMaker* maker) noexcept { installed().store(maker); }

}  // namespace kel::processing
