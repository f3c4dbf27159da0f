/*
 * Forwards editor calls to the plug-in's implementation, locking the weak pointer anew for each
 * call. Setting the window and opening the editor go through require and throw when the plug-in is
 * gone; the other forwarded calls then do nothing or return false or an empty string.
 */
#include "gui/components/interprocess/BridgeEditorAdapter.h"

#include "processing/hosting/APluginImpl.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::gui::components::interprocess {

BridgeEditorAdapter::BridgeEditorAdapter(std::weak_ptr<kel::processing::APluginImpl> plugin)
    : m_plugin(std::move(plugin))
{
}

// The returned shared pointer keeps the plug-in alive until the caller's call on it is over. An
// exception thrown for openEditor reaches KelProcessorEditor::onWindowOpen, which closes the
// window and shows the error box.
std::shared_ptr<kel::processing::APluginImpl> BridgeEditorAdapter::require() const
{
    auto plugin = m_plugin.lock();
    if (!plugin)
        throw vardun::com::exceptions::IllegalStateException("the plug-in is gone",
                                                             "gui/components/interprocess/BridgeEditorAdapter",
                                                             std::to_string(__LINE__));
    return plugin;
}

void BridgeEditorAdapter::setEditorWindow(WindowPtr window) { require()->setEditorWindow(std::move(window)); }
void BridgeEditorAdapter::openEditor(WindowPtr window) { require()->openEditor(std::move(window)); }

void BridgeEditorAdapter::closeEditor(WindowPtr window)
{
    // Throwing here would make KelProcessorEditor show an error box and keep its controller,
    // merely because the session ended before the window closed.
    if (auto plugin = m_plugin.lock())
        plugin->closeEditor(std::move(window));
}

bool BridgeEditorAdapter::hasEditor() const
{
    auto plugin = m_plugin.lock();
    return plugin && plugin->hasEditor();
}

void BridgeEditorAdapter::idleEditor()
{
    if (auto plugin = m_plugin.lock())
        plugin->editorIdle();
}

bool BridgeEditorAdapter::isReady() const
{
    auto plugin = m_plugin.lock();
    // False both before the plug-in is loaded and after it is gone.
    return plugin && plugin->isLoaded();
}

std::string BridgeEditorAdapter::getName() const
{
    auto plugin = m_plugin.lock();
    return plugin ? plugin->getPluginInfo().name : std::string();
}

std::string BridgeEditorAdapter::getPluginLocation() const
{
    auto plugin = m_plugin.lock();
    return plugin ? plugin->getLocation() : std::string();
}

bool BridgeEditorAdapter::isScript() const
{
    auto plugin = m_plugin.lock();
    // If the plug-in goes just after opening, this false lets KelPluginEditorCtrl start its idle
    // timer, whose ticks then do nothing in idleEditor.
    return plugin && plugin->isScriptPlugin();
}

std::string BridgeEditorAdapter::sendMessage(const std::string& message)
{
    auto plugin = m_plugin.lock();
    return plugin ? plugin->execute(message) : std::string();
}

}  // namespace kel::gui::components::interprocess
