#pragma once
// The framed window in which a processor's own editor is shown. The window does not know how: when
// it opens it hands itself to its editor controller, when it closes it asks the controller to close
// the editor again and lets the controller go. A failure either way is shown in one "Error:" box; a
// failed opening closes the window again. Window thread only.

#include <memory>

#include "vardun/tavik/components/windows/FramedWindow.h"

namespace kel::gui::components {

class IKelProcessorEditorCtrl;

class KelProcessorEditor : public vardun::tavik::components::FramedWindow {
public:
    using Ptr = std::shared_ptr<KelProcessorEditor>;

    ~KelProcessorEditor() override;

    void setEditorCtrl(const std::shared_ptr<IKelProcessorEditorCtrl>& controller) { m_editorCtrl = controller; }
    std::shared_ptr<IKelProcessorEditorCtrl> getEditorCtrl() const { return m_editorCtrl; }

protected:
    friend class vardun::tavik::components::Window;  // finishCreate runs postConstructor
    explicit KelProcessorEditor(const vardun::tavik::components::Window::Ptr& parent);
    KelProcessorEditor(const vardun::tavik::components::Window::Ptr& parent,
                       const vardun::tavik::components::AWindowImpl::Ptr& impl);

    void postConstructor() override;
    /// Connects the window's open and close events to the controller, tracked by the window.
    virtual void connectWindowEvents();

private:
    void onWindowOpen();
    void onWindowClose();

    std::shared_ptr<IKelProcessorEditorCtrl> m_editorCtrl;
    bool m_opened = false;
};

}  // namespace kel::gui::components
