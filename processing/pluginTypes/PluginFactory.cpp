/*
 * Chooses between running a plug-in module inside this process and running it behind a bridge.
 * create resolves the format and the absolute location, tries the in-process implementation, and
 * hands the location to createBridged when its constructor throws PluginArchitectureMissmatch.
 * checkArchitecture throws that same exception for modules listed for the bridge, so the list and
 * a real processor mismatch end on one path. loadsInProcess answers the same question beforehand,
 * without building anything. The one piece of shared state here that changes after start-up is the
 * installed check, which its own mutex guards.
 */
#include "processing/pluginTypes/PluginFactory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "com/Settings.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/hosting/IPluginMaker.h"
#include "processing/hosting/ModuleFiles.h"
#include "processing/hosting/PluginArchitectureMissmatch.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/model/ObjectAddress.h"
#include "processing/pluginTypes/BridgedPlugin.h"
#include "processing/pluginTypes/OS_VSTPlugNode3x.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "processing/pluginTypes/script/LuaImpl.h"
#include "processing/pluginTypes/vst3/VST3PluginImpl.h"
#include "vardun/com/SingletonHolder.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

namespace {

#if defined(__x86_64__)
// With false, createBridged skips its i386 branch and refuses every module that is not on the
// bridge list.
constexpr bool kHasI386Bridge = true;
#else
constexpr bool kHasI386Bridge = false;
#endif

/// The factory as the maker of code below the plug-in kinds (the bridge's plug-in sessions).
class FactoryMaker : public IPluginMaker {
public:
    std::shared_ptr<APluginImpl> create(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters,
                                        const std::string& location, int format) override
    {
        return PluginFactory::instance().create(hostInfo, parameters, location, format);
    }
    int formatOf(const std::string& location) override { return PluginFactory::formatFromExtension(location); }
};

// install receives this object's address, so it needs static storage. It is defined before
// kMakerInstalled because objects of one source file are initialised in the order they are
// written.
FactoryMaker s_maker;
// The comma expression exists to give the constant a value: install runs as a side effect while
// statics are initialised, before anything has to ask for the factory.
const bool kMakerInstalled = (IPluginMaker::install(&s_maker), true);

// Guards installedCheck(). Both are function-local statics, built on first use, so they also work
// when called during the static initialisation of another source file.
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

// CORVANE_BRIDGE_MODULES: ':'-separated module paths that count as built for another processor,
// so tests reach the bridge with modules of this one. Ignored in the bridge program itself.
bool isListedForBridge(const std::string& modulePath)
{
    if (interprocess::BridgeSessionManager::Instance().isRecursionGuard())
        return false;
    const char* list = std::getenv("CORVANE_BRIDGE_MODULES");
    if (list == nullptr || modulePath.empty())
        return false;
    // Entries are compared whole and exactly. For "/a.so:/b.so" the first pass compares positions
    // 0 to 4, the ':' at 5 moves start to 6, and the second pass ends at 11; start then becomes
    // 12, past the size, and the loop stops. Empty entries cannot match, since an empty modulePath
    // was turned away above.
    const std::string text(list);
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(':', start), text.size());
        if (text.compare(start, end - start, modulePath) == 0 && end - start == modulePath.size())
            return true;
        start = end + 1;
    }
    return false;
}

// Looks at the last path component only, so a point in a folder name does not count: "/a.b/c"
// gives an empty string, "/x/synth.vst3" gives ".vst3". A path ending in "/" has an empty file
// name and so no extension.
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

// Without "////" find answers npos and substr keeps the whole location. With it,
// "/s/a.lua////x.so" is cut to "/s/a.lua" first, so a point in the arguments cannot decide the
// format.
int PluginFactory::formatFromExtension(const std::string& location)
{
    // A script's location may carry its arguments after "////".
    const auto extension = extensionOfFileName(splitPluginLocation(location.substr(0, location.find("////"))).first);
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
    // A plain join without normalising: "..", and anything a location carries after its file name,
    // stay as written.
    return com::Settings::instance().getBaseFolder() + "/" + location;
}

bool PluginFactory::loadsInProcess(const std::string& location, int format)
{
    if (interprocess::BridgeSessionManager::Instance().isRecursionGuard())
        return false;
    if (format == kFormatUnknown) {
        // This is a question, not a load, so an extension without a format means false here, where
        // create would throw.
        try {
            format = formatFromExtension(location);
        } catch (const std::exception&) {
            return false;
        }
    }
    if (format != kFormatVst2 && format != kFormatVst3)
        return false;
    const std::string module = splitPluginLocation(toAbsoluteLocation(location)).first;
    if (isListedForBridge(module))
        return false;
    return ::processing::moduleArchitectureOf(::processing::OS_VSTPlugNode3x::moduleFileOf(module)) ==
           ::processing::ModuleArchitecture::kThisProcess;
}

std::shared_ptr<APluginImpl> PluginFactory::create(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters,
                                                   const std::string& location, int format)
{
    if (format == kFormatUnknown)
        format = formatFromExtension(location);
    // Both the in-process implementation and the bridge get this resolved form, so neither depends
    // on the base folder again.
    const std::string absolute = toAbsoluteLocation(location);
    switch (format) {
    case kFormatVst2:
        try {
            return std::make_shared<VSTPluginImpl>(hostInfo, parameters, absolute);
        } catch (const PluginArchitectureMissmatch&) {
            return createBridged(hostInfo, parameters, absolute);
        }
    case kFormatVst3:
        // VST 3 consults the bridge list before construction, whereas the VST 2 branch relies on
        // the exception alone.
        if (isListedForBridge(splitPluginLocation(absolute).first))
            return createBridged(hostInfo, parameters, absolute);
        try {
            return std::make_shared<VST3PluginImpl>(hostInfo, parameters, absolute);
        } catch (const PluginArchitectureMissmatch&) {
            return createBridged(hostInfo, parameters, absolute);
        }
    case kFormatLua:
        return LuaImpl::create(hostInfo, absolute, parameters);
    default:
        // Callers must expect null: a code without an implementation is no exception here.
        return nullptr;
    }
}

std::shared_ptr<APluginImpl> PluginFactory::createBridged(const std::shared_ptr<IHostInfo>& hostInfo,
                                                          ParameterList* parameters, const std::string& absolute)
{
    using interprocess::BridgeKind;
    // Both refusals share this one exception, so they also report the same line number.
    const auto unsupported = [] {
        return vardun::com::exceptions::IllegalStateException("bridge: unsupportet architecture.",
                                                              "processing/pluginTypes/PluginFactory",
                                                              std::to_string(__LINE__));
    };
    if (interprocess::BridgeSessionManager::Instance().isRecursionGuard())
        throw unsupported();
    const std::string module = splitPluginLocation(absolute).first;
    // The list is asked before the processor, so a listed module gets the native bridge whatever
    // it was built for. Only then is the module file examined, and only in a build that has an
    // i386 bridge.
    if (isListedForBridge(module))
        return std::make_shared<BridgedPlugin>(hostInfo, absolute, parameters, BridgeKind::kNative);
    // The one other processor a bridge exists for: i386 modules from an x86-64 process.
    if (kHasI386Bridge &&
        ::processing::moduleArchitectureOf(::processing::OS_VSTPlugNode3x::moduleFileOf(module)) ==
            ::processing::ModuleArchitecture::kI386)
        return std::make_shared<BridgedPlugin>(hostInfo, absolute, parameters, BridgeKind::kI386);
    throw unsupported();
}

void PluginFactory::checkArchitecture(const std::string& modulePath)
{
    if (isListedForBridge(modulePath))
        throw PluginArchitectureMissmatch("arch missmatch", "processing/pluginTypes/PluginFactory",
                                          std::to_string(__LINE__));
    // The check is copied under the lock and called outside it. It may therefore call
    // setArchitectureCheck itself without deadlock, and replacing it meanwhile does not affect a
    // running call.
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
    // Taking the old check and storing the new one happen under one lock, so checkArchitecture
    // never sees the moved-from function in between. A caller can pass the returned value back to
    // restore the previous state.
    ArchitectureCheck previous = std::move(installedCheck());
    installedCheck() = std::move(check);
    return previous;
}

}  // namespace kel::processing
