#include "vardun/tavik/components/IRedrawManager.h"

namespace vardun::tavik::components {

namespace {

IRedrawManager::Resolver& resolver()
{
    static IRedrawManager::Resolver s_resolver;
    return s_resolver;
}

}  // namespace

IRedrawManager::Ptr IRedrawManager::currentManager(const AComponent& component)
{
    const auto& lookup = resolver();
    return lookup ? lookup(component) : Ptr();
}

void IRedrawManager::setResolver(Resolver newResolver)
{
    resolver() = std::move(newResolver);
}

}  // namespace vardun::tavik::components
