#pragma once
// The mouse listener of a hover marker: it hears the mouse events of the whole window that shows the
// marker. A move anywhere puts the marker's centre (and with it the components it carries and its
// formatter's base point) under the pointer, in the content panel's coordinates; the first click
// takes the marker out of its circuit view and leaves the components where they are. Presses and
// drags are not used. Window thread only.

#include <memory>

#include "gui/components/circuit/ui/mouse/KelSelectionMouseListener.h"

namespace kel::gui::components {
class KelHover;
}

namespace kel::gui::components::ui {

class KelHoverMouseListener : public KelSelectionMouseListener {
public:
    KelHoverMouseListener() = default;
    ~KelHoverMouseListener() override;

    /// Clicks and moves; everything else is ignored.
    void onMouseEvent(void* source, const MouseEvent& event) override;

    void mouseClicked(const MouseEvent& event) override;
    virtual void mouseMoved(const MouseEvent& event);

    void setHover(const std::weak_ptr<KelHover>& hover) { m_hover = hover; }
    std::shared_ptr<KelHover> getHover() const { return m_hover.lock(); }

private:
    std::weak_ptr<KelHover> m_hover;
};

}  // namespace kel::gui::components::ui
