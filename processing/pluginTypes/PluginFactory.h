#pragma once
// Decides which format implementation serves a plug-in location: by format code, or for code 0 by
// the module file's extension (".so" VST 2, ".vst3" VST 3, ".lua" script, exactly as written; a
// script's arguments after "////" are not part of its file name).
// Relative locations are taken relative to the settings' base folder.
//
// The factory keeps no state of its own apart from the architecture check the module loaders call
// (replaceable, so that a bridge program or a test can put in its own), so callers on several
// threads need no lock here; the loaders serialise what must be.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace processing::parameter {
class Parameter;
}

namespace kel::processing {

class APluginImpl;
class IHostInfo;

class PluginFactory {
public:
    using ParameterList = std::vector<std::shared_ptr<::processing::parameter::Parameter>>;
    using ArchitectureCheck = std::function<void(const std::string& modulePath)>;

    /// The process-wide factory; std::logic_error "Dead Reference Detected" after unload.
    static PluginFactory& instance();

    /// A new implementation for the location, not yet opened; empty for formats without one (dx,
    /// au, unknown codes). Throws IllegalStateException "unsupportet pluginformat" for code 0 and an
    /// extension outside the table; an implementation's own exceptions (a module of another
    /// processor: PluginArchitectureMissmatch) pass unchanged.
    std::shared_ptr<APluginImpl> create(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters,
                                        const std::string& location, int format);

    /// The implementation for a module of another processor: a BridgedPlugin in Corvane.bridge32 for an
    /// i386 module (VST 2 file, or a VST 3 bundle with only an i386-linux module) in an x86-64 process,
    /// in Corvane.bridge for the test hook's modules; IllegalStateException "bridge: unsupportet
    /// architecture." in the bridge program and for modules no bridge can run.
    std::shared_ptr<APluginImpl> createBridged(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters,
                                               const std::string& absolute);

    /// Whether `create` would load the location's module into this process: a VST 2 or VST 3
    /// module of this process's processor, outside a bridge program. Scripts and bridged modules
    /// (whose crash ends only their bridge) do not count.
    static bool loadsInProcess(const std::string& location, int format);
    /// The format code of a location's extension; throws "unsupportet pluginformat" when none fits.
    static int formatFromExtension(const std::string& location);
    /// The location unchanged when it is absolute, else the base folder, "/" and the location.
    static std::string toAbsoluteLocation(const std::string& location);

    /// Runs the installed architecture check (checkModuleArchitecture unless replaced).
    static void checkArchitecture(const std::string& modulePath);
    /// Replaces the check; an empty function restores the default. Returns the previous one.
    static ArchitectureCheck setArchitectureCheck(ArchitectureCheck check);
};

}  // namespace kel::processing
