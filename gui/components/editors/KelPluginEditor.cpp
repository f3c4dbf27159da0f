/*
 * Makes plug-in editor windows over a parent or around a given native window; both create
 * functions end in finishCreate. The constructors only record whether painting is left to the
 * plug-in, and postConstructor applies that later to the pane and the native window.
 */
#include "gui/components/editors/KelPluginEditor.h"

#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/WindowFlags.h"

namespace kel::gui::components {

namespace tc = vardun::tavik::components;

KelPluginEditor::Ptr KelPluginEditor::create(const tc::Window::Ptr& parent, bool doesNotPaint)
{
    return finishCreate(Ptr(new KelPluginEditor(parent, doesNotPaint)));
}

KelPluginEditor::Ptr KelPluginEditor::create(const tc::AWindowImpl::Ptr& remote, const tc::Window::Ptr& parent)
{
    return finishCreate(Ptr(new KelPluginEditor(remote, parent)));
}

KelPluginEditor::KelPluginEditor(const tc::Window::Ptr& parent, bool doesNotPaint)
    : KelProcessorEditor(parent), m_doesNotPaint(doesNotPaint)
{
}

KelPluginEditor::KelPluginEditor(const tc::AWindowImpl::Ptr& remote, const tc::Window::Ptr& parent)
    : KelProcessorEditor(parent, remote), m_doesNotPaint(true)
{
}

KelPluginEditor::~KelPluginEditor() = default;

void KelPluginEditor::postConstructor()
{
    // The base step connects the open and close listeners; without it the editor controller would
    // not be called.
    KelProcessorEditor::postConstructor();
    if (m_doesNotPaint) {
        getContentPane()->setOpaque(false);
        // Without a native window only the pane's transparency is set.
        if (auto impl = getWindowImpl())
            impl->setFlag(tc::WindowFlags::WND_NO_PAINT, true);
    }
}

}  // namespace kel::gui::components
