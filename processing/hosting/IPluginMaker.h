#pragma once
// Makes the implementation that serves a plug-in location, for code that must not know the plug-in
// kinds: the bridge's plug-in sessions, which sit below them. The plug-in factory is the one maker
// and registers itself at start-up.

#include <memory>
#include <string>
#include <vector>

namespace processing::parameter {
class Parameter;
}

namespace kel::processing {

class APluginImpl;
class IHostInfo;

class IPluginMaker {
public:
    using ParameterList = std::vector<std::shared_ptr<::processing::parameter::Parameter>>;

    virtual ~IPluginMaker() = default;

    /// A new implementation for the location (format code 0: by its extension), not yet opened.
    virtual std::shared_ptr<APluginImpl> create(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters,
                                                const std::string& location, int format) = 0;
    /// The format code of a location's extension.
    virtual int formatOf(const std::string& location) = 0;

    /// The registered maker; IllegalStateException when none is.
    static IPluginMaker& instance();
    /// Registers `maker` (start-up; not owned).
    static void install(IPluginMaker* maker) noexcept;
};

}  // namespace kel::processing
