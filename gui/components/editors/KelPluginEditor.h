#pragma once
// The window of a hosted plug-in's editor. A plug-in in this process draws into the window itself
// (doesNotPaint: our content pane is transparent and the native window paints nothing); a bridged
// plug-in's window is the bridge's window session, which makes its own local frame for the bridge's
// window to live in. Window thread only.

#include <memory>

#include "gui/components/editors/KelProcessorEditor.h"

namespace kel::gui::components {

class KelPluginEditor : public KelProcessorEditor {
public:
    using Ptr = std::shared_ptr<KelPluginEditor>;

    /// A window over `parent` (may be empty); not opened.
    static Ptr create(const vardun::tavik::components::Window::Ptr& parent, bool doesNotPaint);
    /// A window whose native window is `remote` (a bridged plug-in's); doesNotPaint is set.
    static Ptr create(const vardun::tavik::components::AWindowImpl::Ptr& remote,
                      const vardun::tavik::components::Window::Ptr& parent);
    ~KelPluginEditor() override;

    bool doesNotPaint() const noexcept { return m_doesNotPaint; }

protected:
    friend class vardun::tavik::components::Window;  // finishCreate runs postConstructor
    KelPluginEditor(const vardun::tavik::components::Window::Ptr& parent, bool doesNotPaint);
    KelPluginEditor(const vardun::tavik::components::AWindowImpl::Ptr& remote,
                    const vardun::tavik::components::Window::Ptr& parent);
    void postConstructor() override;

private:
    bool m_doesNotPaint = false;
};

}  // namespace kel::gui::components
