#pragma once
// Raised by the hosted-plug-in implementations when a module holds several plug-ins and the location
// names none: carries the location and the plug-ins to choose from, each (id text, name) in the
// module's order. Creation through the model controller passes it on unchanged; the browser offers
// the list, the folder scan records the module as opened.

#include <string>
#include <utility>
#include <vector>

#include "com/qebError/QEBError.h"

namespace processing {

class ShellPluginException : public com::qebError::QEBError {
public:
    using Plugins = std::vector<std::pair<std::string, std::string>>;

    using QEBError::QEBError;
    ShellPluginException(std::string location, Plugins plugins)
        : QEBError("the module holds several plug-ins: " + location, "processing/ShellPluginException", 0),
          m_location(std::move(location)), m_plugins(std::move(plugins))
    {
    }

    const std::string& getLocation() const noexcept { return m_location; }
    const Plugins& getPlugins() const noexcept { return m_plugins; }

private:
    std::string m_location;
    Plugins m_plugins;
};

}  // namespace processing
