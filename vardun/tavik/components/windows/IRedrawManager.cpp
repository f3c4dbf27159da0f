#include "vardun/tavik/components/windows/IRedrawManager.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace vardun::tavik::components {

namespace {

// Redraw requests may come from any thread while the window layer installs its resolver on the
// window thread. Each thread keeps the resolver it last took, and takes it again under this lock
// only once a newer one was installed: a request costs no lock and no copy of the lookup.
std::mutex s_resolverLock;
std::atomic<std::uint64_t> s_installed{0};

std::shared_ptr<const IRedrawManager::Resolver>& resolver()
{
    static std::shared_ptr<const IRedrawManager::Resolver> s_resolver;
    return s_resolver;
}

struct TakenResolver {
    std::uint64_t installed = ~std::uint64_t(0);
    std::shared_ptr<const IRedrawManager::Resolver> lookup;
};
thread_local TakenResolver t_taken;

}  // namespace

IRedrawManager::Ptr IRedrawManager::currentManager(const AComponent& component)
{
    const std::uint64_t installed = s_installed.load(std::memory_order_acquire);
    if (t_taken.installed != installed) {
        std::lock_guard<std::mutex> guard(s_resolverLock);
        t_taken.lookup = resolver();
        t_taken.installed = s_installed.load(std::memory_order_relaxed);
    }
    // Held for the call: a lookup that asks again (and takes a newer resolver) keeps this one alive.
    const std::shared_ptr<const Resolver> lookup = t_taken.lookup;
    return lookup && *lookup ? (*lookup)(component) : Ptr();
}

void IRedrawManager::setResolver(Resolver newResolver)
{
    auto installed = std::make_shared<const Resolver>(std::move(newResolver));
    std::lock_guard<std::mutex> guard(s_resolverLock);
    resolver() = std::move(installed);
    s_installed.fetch_add(1, std::memory_order_release);
}

}  // namespace vardun::tavik::components
