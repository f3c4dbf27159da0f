#pragma once
// The pages of the widget gallery: real toolkit windows that show the widgets, report what happens
// to them in lines of text, and can be read back from the X server as an image. The gallery program
// and the widget tests build the same pages.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/controls/CheckBox.h"
#include "vardun/tavik/components/controls/Knob.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicArrowButton.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

namespace gallery {

using Output = std::function<void(const std::string& line)>;

/// Page "controls": a titled group with push buttons (one disabled), a check box, two arrow
/// buttons, a knob and a label with a tooltip, under a title label. The window is framed, not yet
/// open.
struct ControlsPage {
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 240;

    vardun::tavik::components::FramedWindow::Ptr window;
    vardun::tavik::components::Label::Ptr title;
    std::shared_ptr<vardun::tavik::components::Panel> group;
    vardun::tavik::components::Button::Ptr ok;
    vardun::tavik::components::Button::Ptr cancel;
    vardun::tavik::components::CheckBox::Ptr bypass;
    vardun::tavik::components::ui::basic::BasicArrowButton::Ptr up;
    vardun::tavik::components::ui::basic::BasicArrowButton::Ptr down;
    vardun::tavik::components::Knob::Ptr knob;
    vardun::tavik::components::Label::Ptr level;
    /// Every widget under the name the page reports it by.
    std::vector<std::pair<std::string, vardun::tavik::components::AComponent::Ptr>> widgets;

    /// The named widget; empty when the page has none of that name.
    vardun::tavik::components::AComponent::Ptr find(const std::string& name) const;
};

/// Builds page "controls" with its window's client area at `origin`; every action, knob value and
/// check box state goes to `output` as "action NAME", "value NAME V", "selected NAME 0|1".
ControlsPage buildControlsPage(const vardun::tavik::Point2D& origin, const Output& output);

/// The lines "layout NAME x y w h" (screen coordinates) of the window ("window") and every widget.
std::vector<std::string> layoutLines(const ControlsPage& page);

/// The same lines for any page: its window and its named widgets.
std::vector<std::string> layoutLines(
    const vardun::tavik::components::Window::Ptr& window,
    const std::vector<std::pair<std::string, vardun::tavik::components::AComponent::Ptr>>& widgets);

using capture::captureWindow;
using capture::nativeWindowId;

}  // namespace gallery
