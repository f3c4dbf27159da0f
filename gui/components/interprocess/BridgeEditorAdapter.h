#pragma once
// The real plug-in in the bridge program as the plug-in editor windows see a hosted plug-in: the
// bridge has no circuit and no plug-in node, so its editor window's controller
// (KelPluginEditorCtrl) reaches the plug-in's implementation through this adapter. The plug-in is
// held weakly: its session may end while an editor call is on its way.
//
// Threads: the bridge's window thread, as every editor call there.

#include <memory>
#include <string>

#include "processing/model/IPluginAdapter.h"

namespace kel::processing {
class APluginImpl;
}

namespace kel::gui::components::interprocess {

class BridgeEditorAdapter : public kel::processing::IPluginAdapter {
public:
    explicit BridgeEditorAdapter(std::weak_ptr<kel::processing::APluginImpl> plugin);
    ~BridgeEditorAdapter() = default;

    /// IllegalStateException "the plug-in is gone" when its session ended.
    void setEditorWindow(WindowPtr window) override;
    /// IllegalStateException "the plug-in is gone" when its session ended.
    void openEditor(WindowPtr window) override;
    /// Nothing when the plug-in is gone.
    void closeEditor(WindowPtr window) override;
    bool hasEditor() const override;
    void idleEditor() override;
    bool isReady() const override;
    std::string getName() const override;
    std::string getPluginLocation() const override;
    /// Empty: here the plug-in is the local one.
    std::shared_ptr<vardun::tavik::components::AWindowImpl> getBridgeWindow() const override { return {}; }
    bool isBridged() const override { return false; }
    bool isScript() const override;
    std::string sendMessage(const std::string& message) override;

private:
    std::shared_ptr<kel::processing::APluginImpl> require() const;

    std::weak_ptr<kel::processing::APluginImpl> m_plugin;
};

}  // namespace kel::gui::components::interprocess
