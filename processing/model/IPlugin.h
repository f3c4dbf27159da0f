#pragma once
// What the model layer and the editor use of a hosted plug-in node: its name, programs and state
// text, its editor and the two parameters that keep the editor window's position. Both hosted
// plug-in nodes (kel::processing::Plugin and the older processing::VSTPlugin) implement it beside
// their processing node; the plug-in adapter reaches the node only through it.
//
// Threads: the editor operations on the window thread; the rest on the thread that edits or saves.

#include <memory>
#include <string>

namespace processing::parameter {
class Parameter;
}

namespace vardun::tavik::components {
class Window;
}

namespace kel::processing {

class APluginImpl;  // processing/hosting/APluginImpl.h

class IPlugin {
public:
    using WindowPtr = std::shared_ptr<vardun::tavik::components::Window>;
    using ParameterPtr = std::shared_ptr<::processing::parameter::Parameter>;

    virtual bool isSynth() const = 0;
    virtual bool hasEditor() const = 0;
    virtual void setEditorWindow(WindowPtr window) = 0;
    /// Opens the plug-in's editor inside the toolkit window. Window thread.
    virtual void openEditor(WindowPtr window) = 0;
    virtual void closeEditor(WindowPtr window) = 0;
    /// Idle time for the open editor. Window thread.
    virtual void editorIdle() = 0;
    /// The stored editor position ("editor_X", "editor_Y"); at or below 0 when none is stored.
    virtual ParameterPtr getEditorX() const = 0;
    virtual ParameterPtr getEditorY() const = 0;
    virtual int getNumPrograms() const = 0;
    /// Empty for an index without a program.
    virtual std::string getProgramName(int program) const = 0;
    virtual void setProgram(int program) = 0;
    /// -1 when the plug-in has no programs.
    virtual int getProgram() const = 0;
    /// The format implementation; empty for the older node and before a node was opened.
    virtual std::shared_ptr<APluginImpl> getImpl() const = 0;
    virtual std::string getName() const = 0;
    /// The plug-in's whole state as text, and back.
    virtual void setStateText(const std::string& state) = 0;
    virtual std::string getStateText() const = 0;
    /// True once the node has been opened (its plug-in exists, even as a stand-in for a missing one).
    virtual bool isReady() const = 0;

protected:
    ~IPlugin() = default;
};

}  // namespace kel::processing
