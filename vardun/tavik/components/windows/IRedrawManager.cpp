#include "vardun/tavik/components/windows/IRedrawManager.h"

#include <mutex>

namespace vardun::tavik::components {

namespace {

// Redraw requests may come from any thread while the window layer installs its resolver on the
// window thread; the resolver is copied out under this lock and called outside it.
std::mutex s_resolverLock;

IRedrawManager::Resolver& resolver()
{
    static IRedrawManager::Resolver s_resolver;
    return s_resolver;
}

}  // namespace

IRedrawManager::Ptr IRedrawManager::currentManager(const AComponent& component)
{
    Resolver lookup;
    {
        std::lock_guard<std::mutex> guard(s_resolverLock);
        lookup = resolver();
    }
    return lookup ? lookup(component) : Ptr();
}

void IRedrawManager::setResolver(Resolver newResolver)
{
    std::lock_guard<std::mutex> guard(s_resolverLock);
    resolver() = std::move(newResolver);
}

}  // namespace vardun::tavik::components
