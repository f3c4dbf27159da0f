#include "processing/pluginTypes/PluginFactory.h"

#include <filesystem>
#include <mutex>

#include "com/Settings.h"
#include "processing/APluginImpl.h"
#include "processing/ObjectAddress.h"
#include "processing/PluginFormat.h"
#include "processing/pluginTypes/ModuleFiles.h"
#include "processing/pluginTypes/VST3PluginImpl.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "vardun/com/SingletonHolder.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

namespace {

std::mutex& checkMutex()
{
    static std::mutex mutex;
    return mutex;
}

PluginFactory::ArchitectureCheck& installedCheck()
{
    static PluginFactory::ArchitectureCheck check;
    return check;
}

std::string extensionOfFileName(const std::string& path)
{
    const auto name = std::filesystem::path(path).filename().string();
    const auto point = name.rfind('.');
    return point == std::string::npos ? std::string() : name.substr(point);
}

}  // namespace

PluginFactory& PluginFactory::instance()
{
    return vardun::com::SingletonHolder<PluginFactory>::instance();
}

int PluginFactory::formatFromExtension(const std::string& location)
{
    const auto extension = extensionOfFileName(splitPluginLocation(location).first);
    if (extension == ".so")
        return kFormatVst2;
    if (extension == ".vst3")
        return kFormatVst3;
    if (extension == ".lua")
        return kFormatLua;
    throw vardun::com::exceptions::IllegalStateException("unsupportet pluginformat", "processing/pluginTypes/PluginFactory",
                                                         std::to_string(__LINE__));
}

std::string PluginFactory::toAbsoluteLocation(const std::string& location)
{
    if (std::filesystem::path(location).is_absolute())
        return location;
    return com::Settings::instance().getBaseFolder() + "/" + location;
}

std::shared_ptr<APluginImpl> PluginFactory::create(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters,
                                                   const std::string& location, int format)
{
    if (format == kFormatUnknown)
        format = formatFromExtension(location);
    const std::string absolute = toAbsoluteLocation(location);
    switch (format) {
    case kFormatVst2:
        return std::make_shared<VSTPluginImpl>(hostInfo, parameters, absolute);
    case kFormatVst3:
        return std::make_shared<VST3PluginImpl>(hostInfo, parameters, absolute);
    case kFormatLua:
        // Its implementation comes with the script plug-in work.
        return nullptr;
    default:
        return nullptr;
    }
}

void PluginFactory::checkArchitecture(const std::string& modulePath)
{
    ArchitectureCheck check;
    {
        const std::lock_guard<std::mutex> guard(checkMutex());
        check = installedCheck();
    }
    if (check)
        check(modulePath);
    else
        ::processing::checkModuleArchitecture(modulePath);
}

PluginFactory::ArchitectureCheck PluginFactory::setArchitectureCheck(ArchitectureCheck check)
{
    const std::lock_guard<std::mutex> guard(checkMutex());
    ArchitectureCheck previous = std::move(installedCheck());
    installedCheck() = std::move(check);
    return previous;
}

}  // namespace kel::processing
