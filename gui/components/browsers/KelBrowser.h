#pragma once
// The column browser of the editor's browsers: the toolkit's column browser over a tree of browser
// nodes, drawn by the browser cell renderer.

#include "gui/components/browsers/BrowserNodeData.h"
#include "gui/components/browsers/KelBrowserCellRenderer.h"
#include "vardun/tavik/components/lists/AColumnBrowser.h"
#include "vardun/tavik/components/models/DefaultListModel.h"
#include "vardun/tavik/components/models/DefaultListSelectionModel.h"
#include "vardun/tavik/components/models/DefaultTreeModel.h"

namespace kel::gui::components {

using KelBrowser = vardun::tavik::components::AColumnBrowser<
    vardun::tavik::components::DefaultTreeModel<BrowserNodeData>, KelBrowserCellRenderer,
    vardun::tavik::components::DefaultListModel, vardun::tavik::components::DefaultListSelectionModel>;

}  // namespace kel::gui::components
