#pragma once
// A row of lists side by side, each in its own vertically scrolling pane, inside one horizontal
// scroll pane: column view (border layout) → scroll pane → panel (grid, one column per list) →
// one scroll pane per list. Lists are only ever added. Window thread only.

#include <memory>
#include <vector>

#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/GridLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/ui/CachedUIProperty.h"

namespace vardun::tavik::components {

template <class L>
class ColumnView : public AContainer {
public:
    using Ptr = std::shared_ptr<ColumnView>;
    using ListPtr = std::shared_ptr<L>;

    static Ptr create() { return createComponent<ColumnView>(); }
    ~ColumnView() override = default;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override
    {
        return lookAndFeel ? lookAndFeel->template createComponentUI<ColumnView>() : UIPtr();
    }

    void postConstructor() override
    {
        AContainer::postConstructor();
        setLayout(BorderLayout::create());
        m_panel = Panel::create();
        m_gridLayout = GridLayout::create(0, 1, 0.0, 0.0);
        m_panel->setLayout(m_gridLayout);
        m_scrollPane = ScrollPane::create(m_panel);
        add(m_scrollPane, -1);
    }

    /// A new list in its own scroll pane, appended as the rightmost column.
    ListPtr addList()
    {
        ListPtr list = L::create();
        auto pane = ScrollPane::create(list);
        list->setFixedCellWidth(getFixedColumnWidth(120.0));
        list->setFont(getFont());
        m_lists.push_back(list);
        pane->setVerticalScrollbarPolicy(ScrollPane::VERTICAL_SCROLLBAR_ALWAYS);
        m_panel->add(pane, -1);
        if (m_gridLayout->getColumns() != getListCount())
            m_gridLayout->setColumns(getListCount());
        validate();
        return m_lists.back();
    }

    /// The list of that column; empty outside 0 .. count - 1.
    ListPtr getList(int index) const
    {
        return index >= 0 && index < getListCount() ? m_lists[static_cast<std::size_t>(index)] : ListPtr();
    }
    int getListCount() const { return static_cast<int>(m_lists.size()); }
    const std::shared_ptr<ScrollPane>& getScrollPane() const { return m_scrollPane; }
    const std::shared_ptr<Panel>& getPanel() const { return m_panel; }
    const std::shared_ptr<GridLayout>& getGridLayout() const { return m_gridLayout; }

    /// "ColumnView.fixedColumnWidth", re-read whenever the UI store changed; the first default sticks.
    static Coordinate getFixedColumnWidth(Coordinate defaultWidth)
    {
        static ui::CachedUIProperty<Coordinate> property("ColumnView.fixedColumnWidth");
        return property.get(defaultWidth);
    }

protected:
    friend class AComponent;
    ColumnView() { setName("ColumnView"); }

private:
    std::shared_ptr<ScrollPane> m_scrollPane;
    std::shared_ptr<GridLayout> m_gridLayout;
    std::shared_ptr<Panel> m_panel;
    std::vector<ListPtr> m_lists;
};

}  // namespace vardun::tavik::components
