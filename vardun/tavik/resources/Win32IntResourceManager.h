#pragma once
// Images and texts registered from the module's own resources (the embedded resource table) by name
// and resource id. The plug-in shell sets the module handle, registers its images under their file
// names and answers its file manager's loads from here. Window thread only.

#include <string>
#include <unordered_map>

#include "vardun/tavik/resources/IResourceManager.h"

namespace vardun::tavik {

class Win32IntResourceManager : public IResourceManager {
public:
    Win32IntResourceManager() = default;
    virtual ~Win32IntResourceManager();

    static Win32IntResourceManager& Instance();
    /// The module whose resources are meant; any non-null handle of the running module.
    void setHInstance(void* module) { m_module = module; }

    /// Decodes PNG resource `id` and stores it under `name`. "no HINSTANCE set." without a module
    /// handle; a missing id raises the resource handler's IllegalStateException, storing nothing.
    void registerImage(const std::string& name, int id);
    /// Stores resource `id` as text under `name`; the same failures.
    void registerText(const std::string& name, int id);

    ISurface::Ptr getImage(const std::string& name, const Dimension& size) override;
    void reloadImage(const std::string&) override {}
    std::string getText(const std::string& name) override;

private:
    void checkModule() const;

    std::unordered_map<std::string, ISurface::Ptr> m_images;
    std::unordered_map<std::string, std::string> m_texts;
    void* m_module = nullptr;
};

}  // namespace vardun::tavik
