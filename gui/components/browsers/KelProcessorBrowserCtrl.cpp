/*
 * Fills a details browser with one tree: setSubject hands over to showDetails, which stores the
 * view and window, adds a top node and has the inherited fillComponentNode list the component
 * under it.
 */
#include "gui/components/browsers/KelProcessorBrowserCtrl.h"

#include "gui/components/browsers/KelColumnBrowser.h"
#include "gui/components/circuit/KelComponent.h"

namespace kel::gui::components {

KelProcessorBrowserCtrl::Ptr KelProcessorBrowserCtrl::create()
{
    // The constructor is protected, so std::make_shared could not reach it.
    Ptr controller(new KelProcessorBrowserCtrl());
    // m_self is weak, so the controller does not keep itself alive.
    controller->m_self = controller;
    return controller;
}

KelProcessorBrowserCtrl::~KelProcessorBrowserCtrl()
{
    m_component.reset();
}

void KelProcessorBrowserCtrl::setSubject(const std::shared_ptr<vardun::tavik::components::AComponent>& subject,
                                         const std::shared_ptr<KelColumnBrowser>& window)
{
    showDetails(subject, window);
}

void KelProcessorBrowserCtrl::showDetails(const std::shared_ptr<vardun::tavik::components::AComponent>& subject,
                                          const std::shared_ptr<KelColumnBrowser>& window)
{
    storeSubject(subject, window);
    const auto shown = lockWindow();
    // View and window are held weakly and may be gone; then, or when no processor was set, no node
    // is added.
    if (!shown || !lockView() || !m_component)
        return;
    const auto browser = shown->getColumnBrowser();
    // A component named "Delay" gets the top node "Delay parameters".
    const NodeIndex top = browser->addNode(browser->getRootNode(), BrowserNodeData(m_component->getName() + " parameters"));
    fillComponentNode(m_component, top);
    browser->updateLists();
}

}  // namespace kel::gui::components
