#pragma once
// Page "lists" of the widget gallery: a 200-item text list in a scroll pane. A selection prints
// "select NAME INDEX" (NAME: the item's text). The column browser of the page is not built yet.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/gallery/GalleryPage.h"
#include "vardun/tavik/components/FramedWindow.h"
#include "vardun/tavik/components/List.h"
#include "vardun/tavik/components/ScrollPane.h"

namespace gallery {

struct ListsPage {
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 240;
    static constexpr int kItems = 200;

    vardun::tavik::components::FramedWindow::Ptr window;
    vardun::tavik::components::List<std::string>::Ptr list;
    vardun::tavik::components::ScrollPane::Ptr listPane;
    std::vector<std::pair<std::string, vardun::tavik::components::AComponent::Ptr>> widgets;
};

/// Builds page "lists" with its window's client area at `origin`; selections go to `output`.
ListsPage buildListsPage(const vardun::tavik::Point2D& origin, const Output& output);

/// The lines "layout NAME x y w h" (screen coordinates) of the window and the page's widgets.
std::vector<std::string> layoutLines(const ListsPage& page);

}  // namespace gallery
