#pragma once
// Page "menus": a framed window whose work area opens a context menu on a right press. The menu has
// a title label, two items and a menu whose submenu holds two more items. Clicks print
// "action NAME"; every time a popup opens its entries print "layout NAME x y w h" (screen).
// Page "svg" shows our SVG-drawn controls.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/gallery/GalleryPage.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"

namespace gallery {

struct MenusPage {
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 260;

    vardun::tavik::components::FramedWindow::Ptr window;
    std::shared_ptr<vardun::tavik::components::Panel> area;  // right press here opens `popup`
    vardun::tavik::components::PopupMenu::Ptr popup;
    vardun::tavik::components::Label::Ptr title;
    vardun::tavik::components::MenuItem::Ptr copy;
    vardun::tavik::components::MenuItem::Ptr paste;
    vardun::tavik::components::Menu::Ptr more;
    vardun::tavik::components::MenuItem::Ptr alpha;
    vardun::tavik::components::MenuItem::Ptr beta;
    std::vector<std::pair<std::string, vardun::tavik::components::AComponent::Ptr>> entries;
};

MenusPage buildMenusPage(const vardun::tavik::Point2D& origin, const Output& output);

/// Page "svg": our controls document (resources/gallery/controls.svg) in a framed window; the SVG
/// button prints "action OK", the SVG knob "value Gain V".
struct SvgPage {
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 120;

    vardun::tavik::components::FramedWindow::Ptr window;
    std::shared_ptr<vardun::tavik::components::SvgComponent> svg;
    std::shared_ptr<vardun::tavik::components::SvgComponent::Dummy> button;
    std::shared_ptr<vardun::tavik::components::SvgComponent::Dummy> knob;
};

SvgPage buildSvgPage(const vardun::tavik::Point2D& origin, const std::string& documentPath, const Output& output);

/// What a client does to open a context popup at `screenPoint` on behalf of `invoker`.
void openContextMenu(const vardun::tavik::components::PopupMenu::Ptr& popup,
                     const vardun::tavik::components::AComponent::Ptr& invoker, const vardun::tavik::Point2D& screenPoint);

}  // namespace gallery
