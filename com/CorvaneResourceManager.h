#pragma once
// The plug-in's resource manager: a file resource manager whose images come from the module's own
// embedded images (registered by file name in the integer resource manager) instead of image files,
// so the editor needs no image folder next to the module. Installed at module start-up. Window
// thread only.

#include <span>
#include <string>

#include "vardun/tavik/resources/FileResourceManager.h"

namespace kel {

class CorvaneResourceManager : public vardun::tavik::FileResourceManager {
public:
    struct RegistryEntry {
        int id;
        const char* name;
    };

    CorvaneResourceManager() = default;
    ~CorvaneResourceManager() override;

    /// The process-wide manager, made on first use and destroyed at exit; afterwards std::logic_error
    /// "Dead Reference Detected".
    static CorvaneResourceManager& instance();
    /// The module's images by resource id and the file name they are registered under.
    static std::span<const RegistryEntry> imageRegistry();

    /// Gives the integer resource manager the module handle, then registers every image of the
    /// registry in its order. A null handle raises "no HINSTANCE set."; a missing or broken image
    /// raises its error (the images before it stay registered).
    void setHInstance(void* module);

    /// The image filed here under `name` (registerImage, putImage), else the module image
    /// registered under that file name; empty when neither exists.
    vardun::tavik::ISurface::Ptr getImage(const std::string& name, const vardun::tavik::Dimension& size) override;
    /// The module image registered under the file name, empty when there is none; reads no file.
    vardun::tavik::ISurface::Ptr loadImage(const std::string& file) override;
};

}  // namespace kel
