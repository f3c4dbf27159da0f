/*
 * Builds the window's content once, in postConstructor, and from then on only forwards calls. The
 * controller gets the window as a shared pointer, both when it binds and with a new subject, and
 * the show calls pass their text to the status bar under different style names. postConstructor
 * must have run before any of this, because it makes the column browser, button panel and status
 * bar that the later calls use.
 */
#include "gui/components/browsers/KelColumnBrowser.h"

#include "gui/components/KelLookAndFeel.h"
#include "gui/components/browsers/IKelColumnBrowserCtrl.h"
#include "gui/components/circuit/view/KelStatusBar.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace kel::gui::components {

namespace vtc = vardun::tavik::components;

KelColumnBrowser::KelColumnBrowser(const vtc::Window::Ptr& parent) : vtc::FramedWindow(parent) {}

KelColumnBrowser::~KelColumnBrowser()
{
    // The controller is released after the column browser, whose nodes can carry callbacks with a
    // plain pointer to it.
    m_columnBrowser.reset();
    m_buttonPanel.reset();
    m_statusBar.reset();
    m_controller.reset();
}

void KelColumnBrowser::postConstructor()
{
    vtc::FramedWindow::postConstructor();
    vtc::ui::UIManager::instance().installLookAndFeel(getRootPane(), ui::KelLookAndFeel::create());

    const auto content = getContentPane();
    m_columnBrowser = KelBrowser::create();
    content->add(m_columnBrowser, -1);

    // The content's south edge takes a single component, so status bar and buttons share a panel
    // with a border layout of its own.
    auto bottom = vtc::Panel::create();
    bottom->setLayout(vtc::BorderLayout::create());
    m_buttonPanel = vtc::Panel::create();
    m_statusBar = KelStatusBar::create();
    m_statusBar->setBorder({});
    bottom->add(m_statusBar, vtc::BorderLayout::SOUTH);
    bottom->add(m_buttonPanel, -1);
    content->add(bottom, vtc::BorderLayout::SOUTH);
}

void KelColumnBrowser::setController(const std::shared_ptr<IKelColumnBrowserCtrl>& controller)
{
    // Stored before the binding, so getController already answers the new one while installBrowser
    // runs.
    m_controller = controller;
    if (m_controller)
        m_controller->installBrowser(getPtr());
}

void KelColumnBrowser::setSubject(const std::shared_ptr<vtc::AComponent>& subject)
{
    // Without a controller the subject is dropped, not kept for one that is set later.
    if (m_controller)
        m_controller->setSubject(subject, getPtr());
}

void KelColumnBrowser::showHint(const std::string& text)
{
    m_statusBar->setStatus(text, "hint");
}

void KelColumnBrowser::showMessage(const std::string& text)
{
    m_statusBar->setStatus(text, "default");
}

void KelColumnBrowser::showWarning(const std::string& text)
{
    m_statusBar->setStatus(text, "warning");
}

}  // namespace kel::gui::components
