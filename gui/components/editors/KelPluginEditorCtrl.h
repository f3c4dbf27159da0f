#pragma once
// Opens a hosted plug-in's editor in a plug-in editor window and closes it again. A plug-in in this
// process that draws its own editor gets its idle calls from a toolkit timer every 10 ms while the
// editor is open; a bridged plug-in is idled by the bridge, a script plug-in's editor is one of our
// components. Window thread only.

#include <memory>

#include "gui/components/editors/IKelProcessorEditorCtrl.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"

namespace kel::processing {
class IPluginAdapter;
}

namespace kel::gui::components {

class KelPluginEditorCtrl : public IKelProcessorEditorCtrl, public std::enable_shared_from_this<KelPluginEditorCtrl> {
public:
    using Ptr = std::shared_ptr<KelPluginEditorCtrl>;
    static constexpr int kIdleMs = 10;

    static Ptr create();
    ~KelPluginEditorCtrl() override;

    void setPlugin(const std::shared_ptr<kel::processing::IPluginAdapter>& plugin) { m_plugin = plugin; }
    std::shared_ptr<kel::processing::IPluginAdapter> getPlugin() const { return m_plugin; }
    bool isEditorOpen() const noexcept { return m_editorOpen; }
    /// The idle timer; empty before the first opening of an editor that needs one.
    std::shared_ptr<vardun::tavik::components::ToolkitTimerType> getIdleTimer() const { return m_idleTimer; }

    void openEditor(const std::shared_ptr<KelProcessorEditor>& window) override;
    void closeEditor(const std::shared_ptr<KelProcessorEditor>& window) override;

private:
    KelPluginEditorCtrl() = default;
    void onIdleTimer(const std::weak_ptr<KelProcessorEditor>& window);

    std::shared_ptr<kel::processing::IPluginAdapter> m_plugin;
    std::shared_ptr<vardun::tavik::components::ToolkitTimerType> m_idleTimer;
    bool m_editorOpen = false;
};

}  // namespace kel::gui::components
