#pragma once
// Page "lists" of the widget gallery: a 200-item text list in a scroll pane and a column browser
// over a three-level tree holding an entry "A/B". A list selection prints "select NAME INDEX" (NAME:
// the item's text); a browser selection prints "path TEXT" (the path joined by "/").

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/gallery/GalleryPage.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/lists/TextColumnBrowser.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

namespace gallery {

struct ListsPage {
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 240;
    static constexpr int kItems = 200;

    vardun::tavik::components::FramedWindow::Ptr window;
    vardun::tavik::components::List<std::string>::Ptr list;
    vardun::tavik::components::ScrollPane::Ptr listPane;
    vardun::tavik::components::TextColumnBrowser::Ptr browser;
    std::vector<std::pair<std::string, vardun::tavik::components::AComponent::Ptr>> widgets;
};

/// Builds page "lists" with its window's client area at `origin`; selections go to `output`.
ListsPage buildListsPage(const vardun::tavik::Point2D& origin, const Output& output);

/// The lines "layout NAME x y w h" (screen coordinates) of the window and the page's widgets.
std::vector<std::string> layoutLines(const ListsPage& page);

}  // namespace gallery
