/*
 * Passes the opening and closing of an editor window on to the plug-in and runs a repeating timer
 * in between where the plug-in needs idle calls. Without a plug-in both calls do nothing.
 */
#include "gui/components/editors/KelPluginEditorCtrl.h"

#include "gui/components/editors/KelProcessorEditor.h"
#include "processing/model/IPluginAdapter.h"

namespace kel::gui::components {

namespace tc = vardun::tavik::components;

KelPluginEditorCtrl::Ptr KelPluginEditorCtrl::create()
{
    return Ptr(new KelPluginEditorCtrl());
}

KelPluginEditorCtrl::~KelPluginEditorCtrl()
{
    if (m_idleTimer)
        m_idleTimer->stop();
}

void KelPluginEditorCtrl::openEditor(const std::shared_ptr<KelProcessorEditor>& window)
{
    if (!m_plugin)
        return;
    m_plugin->openEditor(window);
    // Set only after the plug-in's openEditor has returned; if that throws, no timer is started.
    m_editorOpen = true;
    if (m_plugin->isBridged() || m_plugin->isScript())
        return;
    // A repeated opening replaces the timer, so the earlier one must stop first.
    if (m_idleTimer)
        m_idleTimer->stop();
    m_idleTimer = tc::ToolkitTimerType::create(kIdleMs);
    m_idleTimer->setRepetitions(-1);
    // The controller owns the timer, so a strong reference in the listener would keep both alive.
    const std::weak_ptr<KelPluginEditorCtrl> self = weak_from_this();
    const std::weak_ptr<KelProcessorEditor> weakWindow = window;
    m_idleTimer->addEventListener([self, weakWindow](void*, const tc::TimerEvent&) {
        if (auto controller = self.lock())
            controller->onIdleTimer(weakWindow);
    });
    m_idleTimer->start();
}

void KelPluginEditorCtrl::closeEditor(const std::shared_ptr<KelProcessorEditor>& window)
{
    if (!m_plugin)
        return;
    // Lowered before the plug-in closes its editor, so a late tick is ignored in onIdleTimer.
    m_editorOpen = false;
    if (m_idleTimer)
        m_idleTimer->stop();
    m_plugin->closeEditor(window);
}

void KelPluginEditorCtrl::onIdleTimer(const std::weak_ptr<KelProcessorEditor>& window)
{
    if (m_plugin && m_editorOpen && !window.expired())
        m_plugin->idleEditor();
}

}  // namespace kel::gui::components
