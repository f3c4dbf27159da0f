#pragma once
// The browser windows: the scene browser (KelMainBrowser) and the details browsers of one processor
// and of one connection, which differ from it only in type. Below the column browser they show the
// buttons "add to scene" (disabled until the controller arms it) and "close". The windows hold no
// browsing logic: the controller connects to the add button itself. Made by create, not opened.
// Window thread only.

#include <memory>

#include "gui/components/browsers/KelColumnBrowser.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/events/ActionEvent.h"

namespace kel::gui::components {

class KelMainBrowser : public KelColumnBrowser {
public:
    using Ptr = std::shared_ptr<KelMainBrowser>;
    static Ptr create(const vardun::tavik::components::Window::Ptr& parent);
    ~KelMainBrowser() override;

    vardun::tavik::components::Button::Ptr getAddButton() const { return m_addButton; }
    vardun::tavik::components::Button::Ptr getCloseButton() const { return m_closeButton; }

    /// The column browser window's set-up, then installButtons, then connectButtons.
    void postConstructor() override;

protected:
    explicit KelMainBrowser(const vardun::tavik::components::Window::Ptr& parent);
    template <class W>
    static std::shared_ptr<W> finishBrowser(std::shared_ptr<W> window)
    {
        return finishCreate(std::move(window));
    }

    void installButtons() override;
    void connectButtons() override;
    virtual void onClose(void* sender, const vardun::tavik::components::events::ActionEvent& event);
    virtual void onAddToScene(void* sender, const vardun::tavik::components::events::ActionEvent& event);

private:
    vardun::tavik::components::Button::Ptr m_addButton;
    vardun::tavik::components::Button::Ptr m_closeButton;
};

/// The details browser of one processor.
class KelProcessorBrowser : public KelMainBrowser {
public:
    using Ptr = std::shared_ptr<KelProcessorBrowser>;
    static Ptr create(const vardun::tavik::components::Window::Ptr& parent);

protected:
    using KelMainBrowser::KelMainBrowser;
};

/// The details browser of one connection.
class KelConnectionBrowser : public KelMainBrowser {
public:
    using Ptr = std::shared_ptr<KelConnectionBrowser>;
    static Ptr create(const vardun::tavik::components::Window::Ptr& parent);

protected:
    using KelMainBrowser::KelMainBrowser;
};

}  // namespace kel::gui::components
