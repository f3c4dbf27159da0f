#pragma once
// The undecorated popup that shows a tooltip text: a label on a light grey content pane, the window
// as large as the label's preferred size plus 10 in height. Made by DefaultTooltipManager.

#include <memory>
#include <string>

#include "vardun/tavik/components/windows/Window.h"

namespace vardun::tavik::components {

class Label;

class TooltipWindow : public Window {
public:
    using Ptr = std::shared_ptr<TooltipWindow>;

    /// A plain window (flags 0) over `parent` whose root has the parent root's look and feel.
    static Ptr create(const Window::Ptr& parent);
    ~TooltipWindow() override;

    /// The label's text; label bounds (0, 0, w, h + 10) and window size (w, h + 10) for the label's
    /// preferred size (w, h).
    void setText(const std::string& text);
    std::shared_ptr<Label> getLabel() const { return m_label; }

    /// No layout on the content pane, the label added to it, light grey background.
    void postConstructor() override;

protected:
    explicit TooltipWindow(const Window::Ptr& parent);

private:
    std::shared_ptr<Label> m_label;
};

}  // namespace vardun::tavik::components
