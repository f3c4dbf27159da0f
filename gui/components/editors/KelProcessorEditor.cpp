/*
 * Turns the window's open and close events into openEditor and closeEditor calls on the
 * controller. m_opened pairs the two, so a close without a successful opening or a repeated event
 * is ignored. Exceptions from the controller end here and become an error box.
 */
#include "gui/components/editors/KelProcessorEditor.h"

#include <exception>

#include "gui/components/editors/IKelProcessorEditorCtrl.h"
#include "vardun/com/dialogs/MessageBox.h"

namespace kel::gui::components {

namespace tc = vardun::tavik::components;

namespace {

void showErrorBox(const std::string& text)
{
    int kind = 2;
    vardun::com::showMessageBox("Error:", text, kind);
}

}  // namespace

KelProcessorEditor::KelProcessorEditor(const tc::Window::Ptr& parent) : FramedWindow(parent) {}

KelProcessorEditor::KelProcessorEditor(const tc::Window::Ptr& parent, const tc::AWindowImpl::Ptr& impl)
    : FramedWindow(impl, parent)
{
}

KelProcessorEditor::~KelProcessorEditor() = default;

void KelProcessorEditor::postConstructor()
{
    FramedWindow::postConstructor();
    connectWindowEvents();
}

void KelProcessorEditor::connectWindowEvents()
{
    // The listeners capture a bare this, so they are tied to the window's lifetime by this weak
    // pointer. No shared pointer owns the window while its constructor runs, which is why the
    // connection is made from postConstructor.
    const std::weak_ptr<void> tracked = AComponent::getPtr();
    addTrackedOnOpenListener([this](void*, const tc::OnOpenEvent&) { onWindowOpen(); }, tracked);
    addTrackedOnCloseListener([this](void*, const tc::OnCloseEvent&) { onWindowClose(); }, tracked);
}

void KelProcessorEditor::onWindowOpen()
{
    if (!m_editorCtrl || m_opened)
        return;
    auto self = std::dynamic_pointer_cast<KelProcessorEditor>(AComponent::getPtr());
    std::string failure;
    try {
        // Raised before the call, so that another open event arriving while the controller is
        // still at work does not open the editor twice.
        m_opened = true;
        m_editorCtrl->openEditor(self);
        return;
    } catch (const std::exception& error) {
        failure = std::string("opening editor failed: ") + error.what();
    } catch (...) {
        failure = "opening editor failed: unkown error.";
    }
    // The controller did not open the editor: nothing to close when the window goes.
    m_opened = false;
    // The controller stays set after a failure, so a later opening tries again.
    close();
    showErrorBox(failure);
}

void KelProcessorEditor::onWindowClose()
{
    // A closed window reports its close twice (at once and when the native window goes): the
    // controller hears it once.
    if (!m_editorCtrl || !m_opened)
        return;
    m_opened = false;
    auto self = std::dynamic_pointer_cast<KelProcessorEditor>(AComponent::getPtr());
    try {
        m_editorCtrl->closeEditor(self);
        // Reached only when closeEditor did not throw. Once the controller is let go, further
        // openings do nothing until setEditorCtrl supplies another.
        m_editorCtrl.reset();
    } catch (const std::exception& error) {
        showErrorBox(std::string("closing editor failed: ") + error.what());
    } catch (...) {
        showErrorBox("closing editor failed: unkown error.");
    }
}

}  // namespace kel::gui::components
