#include "vardun/tavik/resources/IResourceManager.h"

#include "vardun/tavik/resources/FileResourceManager.h"

#include <atomic>

namespace vardun::tavik {

namespace {

// Installed by every instance's start-up, which a host may run on several threads at once.
std::atomic<IResourceManager*> s_installed{nullptr};

}  // namespace

IResourceManager* getResourceManager()
{
    IResourceManager* installed = s_installed.load();
    if (installed == nullptr) {
        IResourceManager* fallback = &FileResourceManager::Instance();
        // Another thread may install one meanwhile: theirs wins.
        s_installed.compare_exchange_strong(installed, fallback);
        return installed ? installed : fallback;
    }
    return installed;
}

IResourceManager* setResourceManager(IResourceManager* manager)
{
    return s_installed.exchange(manager);
}

}  // namespace vardun::tavik
