/*
 * Creates the three window types and gives them their two buttons, of which only "close" does
 * anything here. Each create passes a new window through finishBrowser, and postConstructor then
 * adds the buttons to the panel the base class has made. A window type that needs more buttons can
 * override installButtons and connectButtons.
 */
#include "gui/components/browsers/KelMainBrowser.h"

#include "vardun/tavik/components/layout/Panel.h"

namespace kel::gui::components {

namespace vtc = vardun::tavik::components;

KelMainBrowser::KelMainBrowser(const vtc::Window::Ptr& parent) : KelColumnBrowser(parent) {}

KelMainBrowser::~KelMainBrowser()
{
    m_closeButton.reset();
    m_addButton.reset();
}

KelMainBrowser::Ptr KelMainBrowser::create(const vtc::Window::Ptr& parent)
{
    return finishBrowser(Ptr(new KelMainBrowser(parent)));
}

KelProcessorBrowser::Ptr KelProcessorBrowser::create(const vtc::Window::Ptr& parent)
{
    return finishBrowser(Ptr(new KelProcessorBrowser(parent)));
}

KelConnectionBrowser::Ptr KelConnectionBrowser::create(const vtc::Window::Ptr& parent)
{
    return finishBrowser(Ptr(new KelConnectionBrowser(parent)));
}

void KelMainBrowser::postConstructor()
{
    // The base step comes first because it makes the button panel; installButtons would otherwise
    // call add on a null pointer. Connecting comes last, as connectButtons skips a button that
    // does not exist yet.
    KelColumnBrowser::postConstructor();
    installButtons();
    connectButtons();
}

void KelMainBrowser::installButtons()
{
    m_addButton = vtc::Button::create();
    m_addButton->setText("add to scene");
    getButtonPanel()->add(m_addButton, -1);
    m_addButton->setEnabled(false);
    m_closeButton = vtc::Button::create();
    m_closeButton->setText("close");
    getButtonPanel()->add(m_closeButton, -1);
}

void KelMainBrowser::connectButtons()
{
    // The listeners capture a plain this, so they are tracked against the window. The pointer is
    // weak because a strong one would let the window's own button keep it alive.
    const std::weak_ptr<vtc::AComponent> self = AComponent::getPtr();
    if (m_addButton)
        m_addButton->ActionSender::addTrackedEventListener(
            [this](void* sender, const vtc::events::ActionEvent& event) { onAddToScene(sender, event); }, self);
    if (m_closeButton)
        m_closeButton->ActionSender::addTrackedEventListener(
            [this](void* sender, const vtc::events::ActionEvent& event) { onClose(sender, event); }, self);
}

void KelMainBrowser::onClose(void*, const vtc::events::ActionEvent&)
{
    close();
}

void KelMainBrowser::onAddToScene(void*, const vtc::events::ActionEvent&) {}

}  // namespace kel::gui::components
