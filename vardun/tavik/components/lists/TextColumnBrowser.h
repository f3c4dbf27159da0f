#pragma once
// The column browser over a tree of texts, whose column lists and column view the basic look and
// feel files delegates for.

#include <string>

#include "vardun/tavik/components/lists/AColumnBrowser.h"
#include "vardun/tavik/components/lists/ColumnBrowserListCellRenderer.h"
#include "vardun/tavik/components/models/DefaultListModel.h"
#include "vardun/tavik/components/models/DefaultListSelectionModel.h"
#include "vardun/tavik/components/models/DefaultTreeModel.h"

namespace vardun::tavik::components {

using TextColumnBrowser = AColumnBrowser<DefaultTreeModel<std::string>, ColumnBrowserListCellRenderer,
                                         DefaultListModel, DefaultListSelectionModel>;

}  // namespace vardun::tavik::components
