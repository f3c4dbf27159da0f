#pragma once
// The basic delegate of lists: cell sizes (fixed, or measured through the renderer), the arrangement
// of cells in the three layout orientations, which cell lies under a point and where a cell lies, the
// list's preferred size, and painting the cells that meet the clip through the renderer pane. The
// layout state is cached and recomputed only after a property change that affects it. A press selects
// the item under the mouse; a selection change redraws the changed cells. Row lookup and cell bounds
// use one running sum of the measured heights, so a click selects the row painted under it.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "vardun/com/events/PropertyChanged.h"
#include "vardun/tavik/components/CellRendererPane.h"
#include "vardun/tavik/components/ScratchGraphics.h"
#include "vardun/tavik/components/events/ListSelectionEvent.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/lists/AList.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/components/ui/IListUI.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/geometry/Insets.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::components::ui::basic {

template <class ListType>
class BasicListUI : public AComponentUI, public IListUI {
public:
    enum Reason : int {
        modelChanged = 1,
        fontChanged = 4,
        fixedCellWidthChanged = 8,
        fixedCellHeightChanged = 16,
        prototypeCellValueChanged = 32,
        cellRendererChanged = 64,
        layoutOrientationChanged = 128,
        heightChanged = 256,
        widthChanged = 512,
    };

    void setSelf(const std::shared_ptr<BasicListUI>& self) { m_self = self; }
    std::shared_ptr<BasicListUI> getPtr() const { return m_self.lock(); }
    std::shared_ptr<ListType> getList() const { return m_list.lock(); }

    // ---- AComponentUI ---------------------------------------------------------------------------
    Dimension getPreferredSize(const AComponent&) const override
    {
        auto* self = const_cast<BasicListUI*>(this);
        self->maybeUpdateLayoutState();
        const auto list = getList();
        if (!list || list->ListType::Model::getSize() == 0)
            return Dimension(0, 0);
        const Insets insets = Insets::of(list->getInsets());
        const Coordinate width = m_columnCount * m_cellWidth + insets.left + insets.right;
        Coordinate height = m_preferredHeight;
        if (m_layoutOrientation == 0) {
            const Rectangle b = self->getCellBounds(*list, list->ListType::Model::getSize() - 1);
            height = b == Rectangle() ? 0 : b.getY() + b.getHeight() + insets.bottom;
        }
        return Dimension(width, height);
    }

    void installUI(AComponent& component) override
    {
        const auto list = std::dynamic_pointer_cast<ListType>(component.getPtr());
        if (!list)
            return;
        m_list = list;
        m_layoutOrientation = list->getLayoutOrientation();
        m_rendererPane = CellRendererPane::create();
        list->AContainer::add(ComponentRef(std::static_pointer_cast<AComponent>(m_rendererPane)));
        m_cellHeight = m_cellWidth = m_listHeight = m_listWidth = -1;
        m_columnCount = 1;
        m_updateLayoutStateNeeded = modelChanged;
        installDefaults(*list);
        installListeners(*list);
    }

    void draw(const ContextPtr& context, AComponent& component) override { paint(context, component); }

    // ---- IListUI --------------------------------------------------------------------------------
    Rectangle getCellBounds(const std::shared_ptr<AComponent>& component, int index0, int index1) override
    {
        const auto list = std::dynamic_pointer_cast<ListType>(component);
        if (!list)
            return Rectangle();
        maybeUpdateLayoutState();
        const int lo = std::min(index0, index1), hi = std::max(index0, index1);
        if (lo >= list->ListType::Model::getSize())
            return Rectangle();
        Rectangle a = getCellBounds(*list, lo);
        if (a == Rectangle() || lo == hi)
            return a;
        const Rectangle b = getCellBounds(*list, hi);
        if (b == Rectangle())
            return a;
        if (m_layoutOrientation == 2) {
            if (convertModelToRow(lo) != convertModelToRow(hi))
                a = Rectangle(0, a.getY(), list->getWidth(), a.getHeight());
        } else if (a.getX() != b.getX()) {
            a = Rectangle(a.getX(), 0, a.getWidth(), list->getHeight());
        }
        const Coordinate x0 = std::min(a.getX(), b.getX()), y0 = std::min(a.getY(), b.getY());
        const Coordinate x1 = std::max(a.getX() + a.getWidth(), b.getX() + b.getWidth());
        const Coordinate y1 = std::max(a.getY() + a.getHeight(), b.getY() + b.getHeight());
        return Rectangle(x0, y0, x1 - x0, y1 - y0);
    }
    int locationToIndex(const std::shared_ptr<AComponent>&, const Point2D& point) override
    {
        maybeUpdateLayoutState();
        return convertLocationToModel(point.x, point.y);
    }
    Point2D indexToLocation(const std::shared_ptr<AComponent>& component, int index) override
    {
        maybeUpdateLayoutState();
        const Rectangle r = static_cast<IListUI*>(this)->getCellBounds(component, index, index);
        return r == Rectangle() ? Point2D() : r.getOrigin();
    }

    // ---- layout state ---------------------------------------------------------------------------
    void redrawList()
    {
        if (const auto list = getList()) {
            list->revalidate();
            list->redraw();
        }
    }
    void maybeUpdateLayoutState()
    {
        if (m_updateLayoutStateNeeded != 0) {
            updateLayoutState();
            m_updateLayoutStateNeeded = 0;
        }
    }
    void updateLayoutState()
    {
        const auto list = getList();
        if (!list)
            return;
        const Coordinate fh = list->getFixedCellHeight(), fw = list->getFixedCellWidth();
        const int size = list->ListType::Model::getSize();
        m_cellWidth = fw != -1 ? double(fw) : -1.0;
        if (fh != -1) {
            m_cellHeight = fh;
            m_cellHeights.clear();
        } else {
            m_cellHeight = -1;
            m_cellHeights.assign(static_cast<std::size_t>(size), 0);
        }
        if (fw == -1 || fh == -1) {
            if (const auto renderer = list->getCellRenderer()) {
                for (int i = 0; i < size; ++i) {
                    const AComponent::Ptr component =
                        renderer->getListCellRendererComponent(list, list->getElementAt(i), i, false, false);
                    if (!component)
                        continue;
                    if (component->getParent() != m_rendererPane)
                        m_rendererPane->add(ComponentRef(component));
                    const Dimension d = component->getPreferredSize();
                    if (fw == -1)
                        m_cellWidth = std::max(m_cellWidth, d.width);
                    if (fh == -1)
                        m_cellHeights[static_cast<std::size_t>(i)] = d.height;
                }
            } else {
                if (m_cellWidth == -1)
                    m_cellWidth = 0;
                if (m_cellHeights.empty())
                    m_cellHeights.assign(static_cast<std::size_t>(size), 0);
            }
        }
        m_columnCount = 1;
        if (m_layoutOrientation != 0)
            updateHorizontalLayoutState(*list, fw, fh);
    }
    void updateHorizontalLayoutState(ListType& list, Coordinate, Coordinate fh)
    {
        const int visibleRows = list.getVisibleRowCount();
        const int size = list.ListType::Model::getSize();
        const Insets insets = Insets::of(list.getInsets());
        m_listHeight = list.getHeight();
        m_listWidth = list.getWidth();
        if (size == 0) {
            m_columnCount = 0;
            m_rowsPerColumn = 0;
            m_preferredHeight = insets.top + insets.bottom;
            return;
        }
        Coordinate height = fh;
        if (fh == -1) {
            height = m_cellHeights.empty() ? 0.0 : double(*std::max_element(m_cellHeights.begin(), m_cellHeights.end()));
            m_cellHeight = height;
            m_cellHeights.clear();
        }
        m_rowsPerColumn = size;
        if (visibleRows > 0) {
            m_rowsPerColumn = visibleRows;
            m_columnCount = std::max(1, size / visibleRows) + (size > visibleRows && size % visibleRows != 0 ? 1 : 0);
            if (m_layoutOrientation == 2)
                m_rowsPerColumn = size / m_columnCount + (size % m_columnCount > 0 ? 1 : 0);
        } else if (m_layoutOrientation == 1 && height != 0) {
            m_rowsPerColumn = std::max(1, static_cast<int>((m_listHeight - insets.top - insets.bottom) / height));
            m_columnCount = std::max(1, size / m_rowsPerColumn) +
                            (size > m_rowsPerColumn && size % m_rowsPerColumn != 0 ? 1 : 0);
        } else if (m_layoutOrientation == 2 && m_cellWidth > 0 && m_listWidth > 0) {
            m_columnCount = std::max(1, static_cast<int>((m_listWidth - insets.left - insets.right) / m_cellWidth));
            m_rowsPerColumn = size / m_columnCount + (size % m_columnCount > 0 ? 1 : 0);
        }
        m_preferredHeight = m_rowsPerColumn * m_cellHeight + insets.top + insets.bottom;
    }

    int getRowCount(int column) const
    {
        const int size = listSize();
        if (column < 0 || column >= m_columnCount)
            return -1;
        if (m_layoutOrientation == 0 || (column == 0 && m_columnCount == 1))
            return size;
        if (m_layoutOrientation == 1)
            return column < m_columnCount - 1 ? m_rowsPerColumn : size - (m_columnCount - 1) * m_rowsPerColumn;
        const int diff = m_columnCount - (m_columnCount * m_rowsPerColumn - size);
        return column >= diff ? std::max(0, m_rowsPerColumn - 1) : m_rowsPerColumn;
    }
    int getModelIndex(int column, int row) const
    {
        const int size = listSize();
        if (m_layoutOrientation == 1)
            return std::min(size - 1, m_rowsPerColumn * column + std::min(row, m_rowsPerColumn - 1));
        if (m_layoutOrientation == 2)
            return std::min(size - 1, row * m_columnCount + column);
        return row;
    }
    Coordinate getHeight(int column, int row) const
    {
        if (column < 0 || column > m_columnCount || row < 0)
            return -1;
        if (m_layoutOrientation != 0)
            return m_cellHeight;
        if (row >= listSize())
            return -1;
        if (m_cellHeights.empty())
            return m_cellHeight;
        return static_cast<std::size_t>(row) < m_cellHeights.size() ? double(m_cellHeights[static_cast<std::size_t>(row)]) : -1.0;
    }
    Coordinate getRowHeight(int row) const { return getHeight(0, row); }
    int convertLocationToColumn(Coordinate x, Coordinate) const
    {
        if (m_cellWidth > 0 && m_layoutOrientation != 0) {
            const int column = static_cast<int>((x - topLeft().x) / m_cellWidth);
            if (column < 0)
                return 0;
            if (column >= m_columnCount)
                return m_columnCount - 1;
            return column;
        }
        return 0;
    }
    int convertLocationToRow(Coordinate, Coordinate y, bool) const
    {
        const int size = listSize();
        if (size <= 0)
            return -1;
        const Coordinate top = topLeft().y;
        if (m_cellHeights.empty()) {
            const int row = m_cellHeight == 0 ? 0 : static_cast<int>((y - top) / m_cellHeight);
            return row < 0 ? 0 : row >= size ? size - 1 : row;
        }
        if (static_cast<std::size_t>(size) > m_cellHeights.size())
            return -1;
        // The same running sum as the cell bounds.
        Coordinate edge = top;
        if (y < edge)
            return 0;
        for (int i = 0; i < size; ++i) {
            const Coordinate height = m_cellHeights[static_cast<std::size_t>(i)];
            if (edge <= y && y < edge + height)
                return i;
            edge += height;
        }
        return size - 1;
    }
    int convertLocationToRowInColumn(Coordinate y, int) const { return convertLocationToRow(0, y, true); }
    int convertLocationToModel(Coordinate x, Coordinate y) const
    {
        const int row = convertLocationToRow(x, y, true);
        const int column = convertLocationToColumn(x, y);
        return row < 0 || column < 0 ? -1 : getModelIndex(column, row);
    }
    int convertModelToRow(int index) const
    {
        if (index < 0 || index >= listSize())
            return -1;
        if (m_layoutOrientation != 0 && m_columnCount > 1 && m_rowsPerColumn > 0)
            return m_layoutOrientation == 1 ? index % m_rowsPerColumn : index / m_columnCount;
        return index;
    }
    int convertModelToColumn(int index) const
    {
        if (index < 0 || index >= listSize())
            return -1;
        if (m_layoutOrientation != 0 && m_rowsPerColumn > 0 && m_columnCount > 1)
            return m_layoutOrientation == 1 ? index / m_rowsPerColumn : index % m_columnCount;
        return 0;
    }
    Rectangle getCellBounds(ListType& list, int index)
    {
        maybeUpdateLayoutState();
        const int row = convertModelToRow(index), column = convertModelToColumn(index);
        if (row == -1 || column == -1)
            return Rectangle();
        const Insets insets = Insets::of(list.getInsets());
        if (m_layoutOrientation == 1 || m_layoutOrientation == 2)
            return Rectangle(insets.left + column * m_cellWidth, insets.top + row * m_cellHeight, m_cellWidth,
                             m_cellHeight);
        Coordinate y = 0;
        if (m_cellHeights.empty()) {
            y = insets.top + row * m_cellHeight;
        } else if (static_cast<std::size_t>(row) < m_cellHeights.size()) {
            y = insets.top;
            for (int i = 0; i < row; ++i)
                y += m_cellHeights[static_cast<std::size_t>(i)];
        }
        return Rectangle(insets.left, y, list.getWidth() - (insets.left + insets.right), getRowHeight(index));
    }
    int adjustIndex(int index) const { return index < listSize() ? index : -1; }

    int getUpdateLayoutStateNeeded() const { return m_updateLayoutStateNeeded; }
    int getColumnCount() const { return m_columnCount; }
    int getRowsPerColumn() const { return m_rowsPerColumn; }
    Coordinate getPreferredHeight() const { return m_preferredHeight; }
    Coordinate getCellHeight() const { return m_cellHeight; }
    Coordinate getCellWidth() const { return m_cellWidth; }
    const std::vector<Coordinate>& getCellHeights() const { return m_cellHeights; }

    // ---- installation, events, painting -----------------------------------------------------------
    void installDefaults(ListType& list)
    {
        list.setLayout(nullptr);
        svg::Style style;
        UIManager::instance().getProperty("List.style", style);
        list.setBackground(style.getFillPattern());
        list.setForeground(style.getStrokePattern());
        UIManager::instance().getProperty("List.selectionStyle", style);
        list.setSelectionBackground(style.getFillPattern());
        list.setSelectionForeground(style.getStrokePattern());
    }
    void installListeners(ListType& list)
    {
        const std::weak_ptr<BasicListUI> self = m_self;
        list.AComponent::MouseSender::addTrackedEventListener(
            [this](void*, const events::MouseEvent& event) {
                if (event.getType() == events::TAVIK_MOUSE_PRESSED)
                    onMousePressed(event);
            },
            self);
        list.ListType::Selection::SelectionSender::addTrackedEventListener(
            [this](void*, const events::ListSelectionEvent& event) { onValueChanged(event); }, self);
        list.AComponent::PropertySender::addTrackedEventListener(
            [this](void*, const vardun::com::events::PropertyChanged& event) { onPropertyChanged(event); }, self);
    }
    virtual void paintCell(const ContextPtr& context, int index, const Rectangle& rowBounds,
                           const std::shared_ptr<ListType>& list, int leadIndex)
    {
        const auto& value = list->getElementAt(index);
        const bool isSelected = list->isSelectedIndex(index);
        const auto renderer = list->getCellRenderer();
        if (!renderer)
            return;
        const AComponent::Ptr c =
            renderer->getListCellRendererComponent(list, value, index, isSelected, index == leadIndex);
        m_rendererPane->paintComponent(context, c, list, rowBounds, true);
    }
    virtual void paint(const ContextPtr& context, AComponent&)
    {
        const auto list = getList();
        if (!list || !context)
            return;
        if (m_layoutOrientation == 1 && list->getHeight() != m_listHeight) {
            m_updateLayoutStateNeeded |= heightChanged;
            redrawList();
        } else if (m_layoutOrientation == 2 && list->getWidth() != m_listWidth) {
            m_updateLayoutStateNeeded |= widthChanged;
            redrawList();
        }
        maybeUpdateLayoutState();
        const int size = list->ListType::Model::getSize();
        if (!list->getCellRenderer() || size == 0)
            return;
        const Rectangle clip = context->clipExtents();
        const int startColumn = convertLocationToColumn(clip.getX(), clip.getY());
        const int endColumn = convertLocationToColumn(clip.getX() + clip.getWidth(), clip.getY());
        const Coordinate maxY = clip.getY() + clip.getHeight();
        int leadIndex = list->getLeadSelectionIndex();
        if (leadIndex >= size)
            leadIndex = -1;
        const int rowIncrement = m_layoutOrientation == 2 ? m_columnCount : 1;
        for (int column = startColumn; column <= endColumn; ++column) {
            int row = convertLocationToRowInColumn(clip.getY(), column);
            const int rowCount = getRowCount(column);
            int index = getModelIndex(column, row);
            Rectangle rowBounds = getCellBounds(*list, index);
            if (rowBounds == Rectangle())
                return;
            while (row < rowCount && rowBounds.getY() < maxY && index < size) {
                ScratchGraphics scratch(context);
                rowBounds.setSize(rowBounds.getWidth(), getHeight(column, row));
                context->clip(rowBounds);
                context->clip(clip);
                paintCell(context, index, rowBounds, list, leadIndex);
                rowBounds.setOrigin(Point2D(rowBounds.getX(), rowBounds.getY() + rowBounds.getHeight()));
                index += rowIncrement;
                ++row;
            }
        }
    }
    void onMousePressed(const events::MouseEvent& event)
    {
        const auto list = getList();
        if (!list)
            return;
        const int index = list->locationToIndex(event.getLocation());
        list->setSelectionInterval(index, index);
    }
    void onPropertyChanged(const vardun::com::events::PropertyChanged& event)
    {
        const std::string& name = event.getName();
        const auto list = getList();
        if (!list)
            return;
        if (name == "visible_rowcount") {
            if (m_layoutOrientation != 0) {
                m_updateLayoutStateNeeded |= layoutOrientationChanged;
                redrawList();
            }
        } else if (name == "selection_foreground" || name == "selection_background") {
            list->redraw();
        } else if (name == "property_layoutorientation") {
            m_updateLayoutStateNeeded |= layoutOrientationChanged;
            m_layoutOrientation = list->getLayoutOrientation();
            redrawList();
        } else if (name == "fixed_cellwitdh") {
            mark(fixedCellWidthChanged);
        } else if (name == "fixed_cellheight") {
            mark(fixedCellHeightChanged);
        } else if (name == "cellrender") {
            mark(cellRendererChanged);
        } else if (name == "font") {
            mark(fontChanged);
        } else if (name == "prototype_cellrenderer") {
            mark(prototypeCellValueChanged);
        }
    }
    void onValueChanged(const events::ListSelectionEvent& event)
    {
        maybeUpdateLayoutState();
        const auto list = getList();
        if (!list)
            return;
        const int size = list->ListType::Model::getSize();
        const int first = std::min(size - 1, std::max(event.firstIndex, 0));
        const int last = std::min(size - 1, std::max(event.lastIndex, 0));
        const Rectangle r = static_cast<IListUI*>(this)->getCellBounds(list, first, last);
        if (r == Rectangle())
            return;
        list->redraw(Rectangle(r.getX(), r.getY() - 5, r.getWidth(), r.getHeight() + 5));
    }

private:
    void mark(int reason)
    {
        m_updateLayoutStateNeeded |= reason;
        redrawList();
    }
    int listSize() const
    {
        const auto list = getList();
        return list ? list->ListType::Model::getSize() : 0;
    }
    Point2D topLeft() const
    {
        const auto list = getList();
        if (!list)
            return Point2D(0, 0);
        const Insets insets = Insets::of(list->getInsets());
        return Point2D(insets.left, insets.top);
    }

    int m_updateLayoutStateNeeded = 0;
    std::weak_ptr<ListType> m_list;
    std::shared_ptr<CellRendererPane> m_rendererPane;
    std::vector<Coordinate> m_cellHeights;
    Coordinate m_cellHeight = 0;
    Coordinate m_cellWidth = 0;
    Coordinate m_listHeight = 0;
    Coordinate m_listWidth = 0;
    int m_layoutOrientation = 0;
    int m_columnCount = 0;
    Coordinate m_preferredHeight = 0;
    int m_rowsPerColumn = 0;
    std::weak_ptr<BasicListUI> m_self;
};

}  // namespace vardun::tavik::components::ui::basic
