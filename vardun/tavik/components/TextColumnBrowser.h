#pragma once
// The column browser over a tree of texts, whose column lists and column view the basic look and
// feel files delegates for.

#include <string>

#include "vardun/tavik/components/AColumnBrowser.h"
#include "vardun/tavik/components/ColumnBrowserListCellRenderer.h"
#include "vardun/tavik/components/DefaultListModel.h"
#include "vardun/tavik/components/DefaultListSelectionModel.h"
#include "vardun/tavik/components/DefaultTreeModel.h"

namespace vardun::tavik::components {

using TextColumnBrowser = AColumnBrowser<DefaultTreeModel<std::string>, ColumnBrowserListCellRenderer,
                                         DefaultListModel, DefaultListSelectionModel>;

}  // namespace vardun::tavik::components
