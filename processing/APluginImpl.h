#pragma once
// What the model layer uses of a hosted plug-in's format implementation (VST 2, VST 3, bridged,
// script): its location, its own editor window when bridged, and its message channel.

#include <memory>
#include <string>

namespace vardun::tavik::components {
class Window;
}

namespace kel::processing {

class APluginImpl {
public:
    virtual ~APluginImpl() = default;

    /// Module location, "@" and the plug-in's id.
    virtual std::string getLocation() const = 0;
    /// The editor window a bridged implementation keeps itself; empty otherwise.
    virtual std::shared_ptr<vardun::tavik::components::Window> getBridgeWindow() const = 0;
    virtual bool isBridged() const = 0;
    virtual bool isScript() const = 0;
    /// Passes the text to the implementation and returns its answer.
    virtual std::string sendMessage(const std::string& message) = 0;
};

}  // namespace kel::processing
