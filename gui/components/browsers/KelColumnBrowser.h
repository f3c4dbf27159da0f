#pragma once
// The framed window every browser window derives from: a column browser filling the window, below it
// a row of buttons (the derived windows put theirs in) and a status bar. A controller fills and
// drives it; the window holds the controller. Made only through a derived window's create.
// Window thread only.

#include <memory>
#include <string>

#include "gui/components/browsers/KelBrowser.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

namespace vardun::tavik::components {
class Panel;
}

namespace kel::gui::components {

class IKelColumnBrowserCtrl;
class KelStatusBar;

class KelColumnBrowser : public vardun::tavik::components::FramedWindow {
public:
    using Ptr = std::shared_ptr<KelColumnBrowser>;
    ~KelColumnBrowser() override;

    /// Stores the controller and, when there is one, lets it bind to this window.
    virtual void setController(const std::shared_ptr<IKelColumnBrowserCtrl>& controller);
    virtual std::shared_ptr<IKelColumnBrowserCtrl> getController() const { return m_controller; }
    /// Hands the subject to the controller (subject first, this window second); nothing without one.
    virtual void setSubject(const std::shared_ptr<vardun::tavik::components::AComponent>& subject);

    void showHint(const std::string& text);
    void showMessage(const std::string& text);
    void showWarning(const std::string& text);

    Ptr getPtr() const { return std::dynamic_pointer_cast<KelColumnBrowser>(AComponent::getPtr()); }
    std::shared_ptr<KelBrowser> getColumnBrowser() const { return m_columnBrowser; }
    std::shared_ptr<vardun::tavik::components::Panel> getButtonPanel() const { return m_buttonPanel; }
    std::shared_ptr<KelStatusBar> getStatusBar() const { return m_statusBar; }

    /// Installs the browsers' look and feel for the root pane, then builds the content.
    void postConstructor() override;

protected:
    explicit KelColumnBrowser(const vardun::tavik::components::Window::Ptr& parent);

    virtual void connectButtons() {}
    virtual void installButtons() {}

private:
    std::shared_ptr<IKelColumnBrowserCtrl> m_controller;
    std::shared_ptr<KelStatusBar> m_statusBar;
    std::shared_ptr<vardun::tavik::components::Panel> m_buttonPanel;
    std::shared_ptr<KelBrowser> m_columnBrowser;
};

}  // namespace kel::gui::components
