#pragma once
// Model object of a hosted plug-in node: a processor adapter whose name, programs and state come
// from the plug-in, plus the plug-in's own model interface (editor, location, bridged or script,
// message channel). It reaches the node only through IPlugin and its format implementation.
//
// Threads: the editor's window thread and script calls.

#include <memory>
#include <string>

#include "processing/model/IPluginAdapter.h"
#include "processing/model/ProcessorAdapter.h"

namespace kel::processing {

class APluginImpl;
class IPlugin;

class PluginAdapter : public ProcessorAdapter, public IPluginAdapter {
public:
    /// An empty adapter; the caller gives it its plug-in node with setProcessor.
    static std::shared_ptr<PluginAdapter> create();

    ~PluginAdapter() override;

    // ---- ProcessorAdapter ---------------------------------------------------------------------
    /// The plug-in's name, with " - bridged" for a plug-in that runs in the bridge program.
    std::string getName() const override;
    int getNumPrograms() const override;
    std::string getProgramName(int program) const override;
    void setProgram(int program) override;
    bool isPlugin() const override { return true; }
    void deserialize(const std::string& state) override;
    std::string serialize() const override;

    // ---- IPluginAdapter -----------------------------------------------------------------------
    void setEditorWindow(WindowPtr window) override;
    void openEditor(WindowPtr window) override;
    void closeEditor(WindowPtr window) override;
    bool hasEditor() const override;
    void idleEditor() override;
    bool isReady() const override;
    std::string getPluginLocation() const override;
    std::shared_ptr<vardun::tavik::components::AWindowImpl> getBridgeWindow() const override;
    bool isBridged() const override;
    bool isScript() const override;
    std::string sendMessage(const std::string& message) override;

    /// The processor seen as a hosted plug-in; empty when it is none.
    IPlugin* getPlugin() const;

private:
    friend class ModelObject;
    friend class boost::serialization::access;
    PluginAdapter();  // create() and archives

    std::shared_ptr<APluginImpl> getImpl() const;

    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);
};

}  // namespace kel::processing
