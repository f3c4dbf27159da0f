#pragma once
// Where components find their images (and style texts) by key: one process-wide manager, installed by
// the plug-in shell at instance creation. Managers live for the process; the interface does not own
// them. Window thread only.

#include <memory>
#include <string>

#include "vardun/tavik/drawing/ISurface.h"
#include "vardun/tavik/geometry/Dimension.h"

namespace vardun::tavik {

class IResourceManager {
public:
    /// The image stored under `name`, or empty. The size is not used.
    virtual ISurface::Ptr getImage(const std::string& name, const Dimension& size) = 0;
    virtual void reloadImage(const std::string& name) = 0;
    virtual std::string getText(const std::string& name) = 0;

protected:
    ~IResourceManager() = default;
};

/// The installed manager; installs the FileResourceManager singleton when none is installed.
IResourceManager* getResourceManager();
/// Installs `manager` (not owned) and returns the previous one (may be null).
IResourceManager* setResourceManager(IResourceManager* manager);

}  // namespace vardun::tavik
