#pragma once
// What the model layer uses of a hosted plug-in node: its name, programs and state text, its editor
// and the two parameters that keep the editor window's position. The hosted plug-in node implements
// it beside its processing node; the plug-in adapter reaches the node only through it.

#include <memory>
#include <string>

namespace processing::parameter {
class Parameter;
}

namespace vardun::tavik::components {
class Window;
}

namespace kel::processing {

class APluginImpl;  // processing/APluginImpl.h

class IPlugin {
public:
    using WindowPtr = std::shared_ptr<vardun::tavik::components::Window>;

    virtual std::string getName() const = 0;
    virtual int getNumPrograms() const = 0;
    virtual std::string getProgramName(int program) const = 0;
    virtual void setProgram(int program) = 0;
    /// The plug-in's whole state as text, and back.
    virtual std::string getStateText() const = 0;
    virtual void setStateText(const std::string& state) = 0;

    virtual void setEditorWindow(WindowPtr window) = 0;
    virtual void openEditor(WindowPtr window) = 0;
    virtual void closeEditor(WindowPtr window) = 0;
    virtual bool hasEditor() const = 0;
    virtual void idleEditor() = 0;
    /// True once the node has been opened (its format implementation exists).
    virtual bool isReady() const = 0;

    /// The stored editor position ("editor_X", "editor_Y"); at or below 0 when none is stored.
    virtual std::shared_ptr<::processing::parameter::Parameter> getEditorXParameter() const = 0;
    virtual std::shared_ptr<::processing::parameter::Parameter> getEditorYParameter() const = 0;

    /// The format implementation; empty before the node was opened or when opening failed.
    virtual std::shared_ptr<APluginImpl> getImpl() const = 0;

protected:
    ~IPlugin() = default;
};

}  // namespace kel::processing
