/*
 * Holds the process-wide resource manager as a plain pointer that is never deleted here.
 */
#include "vardun/tavik/IResourceManager.h"

#include "vardun/tavik/FileResourceManager.h"

namespace vardun::tavik {

namespace {

IResourceManager* s_installed = nullptr;

}  // namespace

IResourceManager* getResourceManager()
{
    if (s_installed == nullptr)
        s_installed = &FileResourceManager::Instance();
    return s_installed;
}

IResourceManager* setResourceManager(IResourceManager* manager)
{
    // May be null; passing null brings the file manager back at the next get.
    IResourceManager* previous = s_installed;
    s_installed = manager;
    return previous;
}

}  // namespace vardun::tavik
