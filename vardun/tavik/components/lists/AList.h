/*
 * Measures cells through the renderer and answers visibility and scrolling questions by turning
 * points into indices and indices into cell rectangles. postConstructor supplies the renderer, and
 * from then on a new renderer, a changed prototype value or installUI measures the prototype and
 * stores the result in the two fixed cell size fields. The scrolling methods combine
 * locationToIndex and getCellBounds, so both must describe the same layout. A failed lookup comes
 * back as -1 or the default Rectangle, and callers test for that before doing arithmetic on it.
 * The setters store the new value first and fire the property change last.
 */
#pragma once
// The template of every list: a container that shows items of type T one per cell, is its own item
// model and its own selection model, owns one renderer component that measures and paints cells, and
// is a scrollable client of a viewport. Cell geometry comes from the delegate (IListUI); without one
// the answers are the null rectangle, the null point and -1. Window thread only.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/scrolling/IScrollable.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/ui/CachedUIProperty.h"
#include "vardun/tavik/components/ui/IListUI.h"
#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components {

// AList inherits these values, so it can use the names unqualified. Only VERTICAL is treated as a
// layout without cell-wise horizontal scrolling; the two wrap values share most of the other
// paths.
struct ListConstants {
    static constexpr int VERTICAL = 0;
    static constexpr int VERTICAL_WRAP = 1;
    static constexpr int HORIZONTAL_WRAP = 2;
};

namespace detail {
// The property object is created on the first call. Since this is an ordinary inline function and
// not a template, all instantiations of AList share the one object.
inline ui::CachedUIProperty<Coordinate>& listMinCellWidth()
{
    static ui::CachedUIProperty<Coordinate> property("List.minCellWidth");
    return property;
}
inline ui::CachedUIProperty<Coordinate>& listMinCellHeight()
{
    static ui::CachedUIProperty<Coordinate> property("List.minCellHeight");
    return property;
}
// The default Rectangle stands for "no such cell". A rectangle with zero size at another position
// still counts as having bounds, so code that needs a real overlap must test width and height too.
inline bool hasBounds(const Rectangle& r)
{
    return r != Rectangle();
}
// All four edges are excluded. For a cell at 0,0 sized 10 by 10, the point 1,5 is inside but 0,5
// and 10,5 are not.
inline bool strictlyInside(const Rectangle& r, const Point2D& p)
{
    return r.getX() < p.x && p.x < r.getX() + r.getWidth() && r.getY() < p.y && p.y < r.getY() + r.getHeight();
}
// Rectangles that do not meet give a zero width or height, never a negative one. Spans 0 to 10 and
// 15 to 20 yield x0 = 15 and x1 = 10, and the difference of -5 is raised to 0. Callers therefore
// only compare with 0.
inline Rectangle intersection(const Rectangle& a, const Rectangle& b)
{
    const Coordinate x0 = std::max(a.getX(), b.getX()), y0 = std::max(a.getY(), b.getY());
    const Coordinate x1 = std::min(a.getX() + a.getWidth(), b.getX() + b.getWidth());
    const Coordinate y1 = std::min(a.getY() + a.getHeight(), b.getY() + b.getHeight());
    return Rectangle(x0, y0, std::max<Coordinate>(0, x1 - x0), std::max<Coordinate>(0, y1 - y0));
}
}  // namespace detail

// T must be default constructible, copyable and comparable with ==, because a prototype value is
// held and compared here. The renderer must offer a static create, installUI and
// getListCellRendererComponent; the latter is called with a shared pointer to this AList type, not
// to the derived list.
template <class T, template <class> class CellRenderer, template <class> class ListModel, class SelectionModel>
class AList : public AContainer, public ListModel<T>, public SelectionModel, public IScrollable, public ListConstants {
public:
    using ValueType = T;
    using Renderer = CellRenderer<T>;
    using RendererPtr = std::shared_ptr<Renderer>;
    using Model = ListModel<T>;
    using Selection = SelectionModel;

    ~AList() override = default;

    // Children and items share the name add; the item count is Model::getSize (getSize is the
    // component's size) and removing an item is Model::remove.
    using AContainer::add;
    using Model::add;

    void postConstructor() override
    {
        AContainer::postConstructor();
        // Setting the renderer calls the virtual updateFixedCellSize. From a constructor that call
        // would not reach an override in a derived class, so it waits for this step.
        setCellRenderer(Renderer::create());
    }

    void installUI(const LookAndFeelPtr& lookAndFeel) override
    {
        AContainer::installUI(lookAndFeel);
        // The renderer is empty until postConstructor has set it, so an installation before that
        // point ends after the base class part.
        if (!m_cellRenderer)
            return;
        // The renderer takes on the look and feel before it is measured below; the other order
        // would measure its previous appearance.
        m_cellRenderer->installUI(lookAndFeel);
        // Positive sizes survive the new measurement, and only an unset one is filled in. The
        // width that ColumnView::addList sets, for example, is kept when another look and feel is
        // installed. Sizes measured earlier are kept as well, since they live in the same fields.
        const Coordinate width = m_fixedCellWidth, height = m_fixedCellHeight;
        updateFixedCellSize();
        if (width > 0)
            m_fixedCellWidth = width;
        if (height > 0)
            m_fixedCellHeight = height;
    }

    // Renders the prototype value as an unselected cell at index 0 and takes the component's
    // preferred size, raised to the configured minimum. With a minimum width of 25, a preferred
    // width of 18 gives 25 and one of 60 gives 60. It overwrites both fixed sizes directly,
    // including those set through the setters, and fires no property change for them.
    virtual void updateFixedCellSize()
    {
        if (!m_cellRenderer)
            return;
        const auto self = std::static_pointer_cast<AList>(AComponent::getPtr());
        const AComponent::Ptr component =
            m_cellRenderer->getListCellRendererComponent(self, m_prototypeCellValue, 0, false, false);
        if (!component)
            return;
        // The renderer component is reused for painting cells, so the list's font is only lent to
        // it for the measurement and the previous font is put back at the end.
        const Font kept = component->getFont();
        component->setFont(getFont());
        const Coordinate minWidth = detail::listMinCellWidth().get(25);
        const Coordinate minHeight = detail::listMinCellHeight().get(15);
        const Dimension preferred = component->getPreferredSize();
        m_fixedCellWidth = std::max(minWidth, preferred.width);
        m_fixedCellHeight = std::max(minHeight, preferred.height);
        component->setFont(kept);
    }
    virtual void checkScrollableParameters(const Rectangle& visibleRect, int) const
    {
        if (visibleRect == Rectangle())
            VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "visibleRect must be non-null");
    }
    // Does nothing when the index has no cell bounds, so an index the delegate cannot place leaves
    // the scroll position alone.
    virtual void ensureIndexIsVisible(int index)
    {
        const Rectangle bounds = getCellBounds(index, index);
        if (detail::hasBounds(bounds))
            scrollRectToVisible(bounds);
    }
    virtual Rectangle getCellBounds(int index0, int index1)
    {
        // A missing delegate and one that is not an IListUI take the same path, because
        // dynamic_cast gives null for both.
        auto* listUI = dynamic_cast<ui::IListUI*>(getUI().get());
        return listUI ? listUI->getCellBounds(AComponent::getPtr(), index0, index1) : Rectangle();
    }
    virtual int getFirstVisibleIndex()
    {
        const Rectangle r = getVisibleRect();
        const int first = locationToIndex(r.getOrigin());
        if (first == -1)
            return -1;
        const Rectangle b = getCellBounds(first, first);
        if (!detail::hasBounds(b))
            return first;
        // The delegate may name a cell for a point that the cell does not cover, such as below the
        // last item. The overlap test turns that into -1; a cell without bounds is returned above
        // without this test.
        const Rectangle both = detail::intersection(b, r);
        return both.getWidth() == 0 || both.getHeight() == 0 ? -1 : first;
    }
    virtual Coordinate getFixedCellHeight() const { return m_fixedCellHeight; }
    virtual Coordinate getFixedCellWidth() const { return m_fixedCellWidth; }
    virtual int getLastVisibleIndex()
    {
        const Rectangle r = getVisibleRect();
        // The right and bottom edges lie just outside the rectangle, so the last point inside is
        // one less: y = 0 with height 100 gives 99.
        const Point2D last(r.getX() + r.getWidth() - 1, r.getY() + r.getHeight() - 1);
        const int location = locationToIndex(last);
        if (location == -1)
            return -1;
        const Rectangle b = getCellBounds(location, location);
        if (!detail::hasBounds(b))
            return location;
        const Rectangle both = detail::intersection(b, r);
        if (both.getWidth() != 0 && both.getHeight() != 0)
            return location;
        // The cell named for the bottom right corner is not visible, so the search starts
        // elsewhere: from the top right corner downwards for horizontal wrap, otherwise from the
        // bottom left corner to the right. Each step moves p to the far edge of the cell just
        // accepted, and result remembers that cell.
        const bool horizontalWrap = m_layoutOrientation == HORIZONTAL_WRAP;
        Point2D p = horizontalWrap ? Point2D(last.x, r.getY()) : Point2D(r.getX(), last.y);
        int result = -1;
        for (;;) {
            const int i = locationToIndex(p);
            if (i == -1)
                break;
            const Rectangle c = getCellBounds(i, i);
            if (i == location || !detail::hasBounds(c) || !detail::strictlyInside(c, p))
                break;
            Coordinate edge = 0, compared = 0;
            if (horizontalWrap) {
                p.y = c.getY() + c.getHeight();
                edge = p.y;
                compared = last.y;
            } else {
                p.x = c.getX() + c.getWidth();
                edge = p.x;
                compared = last.x;
            }
            // The walk is over once the cell reaches the corner coordinate. Getting the same index
            // twice also ends it, which keeps a delegate that repeats an answer from looping
            // forever.
            if (edge >= compared || i == result)
                return i;
            result = i;
        }
        return result;
    }
    virtual int getLayoutOrientation() const { return m_layoutOrientation; }
    virtual int getLeadSelectionIndex() const { return SelectionModel::getLeadSelectionIndex(); }
    virtual const T& getPrototypeCellValue() const { return m_prototypeCellValue; }
    // With several items selected this is the lowest index, not the lead; getSelectedValue and
    // setSelectedValue go by the same one.
    virtual int getSelectedIndex() const { return SelectionModel::getMinSelectionIndex(); }
    virtual const T* getSelectedValue() const
    {
        const int index = SelectionModel::getMinSelectionIndex();
        // The selection and the items are separate models, so the index is checked against the
        // current size before it is used.
        if (index < 0 || index >= Model::getSize())
            return nullptr;
        return &Model::getElementAt(index);
    }
    virtual PatternPtr getSelectionBackground() const { return m_selectionBackground; }
    virtual PatternPtr getSelectionForeground() const { return m_selectionForeground; }
    virtual Point2D indexToLocation(int index)
    {
        auto* listUI = dynamic_cast<ui::IListUI*>(getUI().get());
        return listUI ? listUI->indexToLocation(AComponent::getPtr(), index) : Point2D();
    }
    virtual int locationToIndex(const Point2D& point)
    {
        auto* listUI = dynamic_cast<ui::IListUI*>(getUI().get());
        return listUI ? listUI->locationToIndex(AComponent::getPtr(), point) : -1;
    }
    virtual void setFixedCellHeight(Coordinate height)
    {
        const Coordinate old = std::exchange(m_fixedCellHeight, height);
        firePropertyChanged("fixed_cellheight", old, height);
    }
    virtual void setFixedCellWidth(Coordinate width)
    {
        const Coordinate old = std::exchange(m_fixedCellWidth, width);
        firePropertyChanged("fixed_cellwitdh", old, width);
    }
    virtual void setLayoutOrientation(int orientation)
    {
        const int old = std::exchange(m_layoutOrientation, orientation);
        firePropertyChanged("property_layoutorientation", old, orientation);
    }
    virtual void setPrototypeCellValue(const T& value)
    {
        T old = std::exchange(m_prototypeCellValue, value);
        // Only a changed value is measured again. The comparison uses the stored value, which must
        // already be in place because updateFixedCellSize reads the field.
        if (!(old == m_prototypeCellValue))
            updateFixedCellSize();
        firePropertyChanged("prototype_cellrenderer", old, m_prototypeCellValue);
    }
    virtual void setSelectedIndex(int index)
    {
        // An index past the end is ignored, while a negative one goes on to the selection model.
        // setSelectedValue depends on this when it passes -1 for a value it did not find.
        if (index < Model::getSize())
            SelectionModel::setSelectionInterval(index, index);
    }
    /// `value` must be an item of this list (matched by address).
    virtual void setSelectedValue(const T& value, bool shouldScroll)
    {
        // Returning here also skips the scrolling, so an item that is already the selected value
        // is not brought into view. The comparison is by address: an equal copy, such as a
        // temporary std::string given to a List<std::string>, matches nothing and ends as index -1
        // below.
        if (&value == getSelectedValue())
            return;
        int found = -1;
        for (int i = 0; i < Model::getSize(); ++i)
            if (&Model::getElementAt(i) == &value) {
                found = i;
                break;
            }
        setSelectedIndex(found);
        if (found != -1 && shouldScroll)
            ensureIndexIsVisible(found);
        redraw();
    }
    virtual void setSelectionBackground(const PatternPtr& pattern)
    {
        const PatternPtr old = std::exchange(m_selectionBackground, pattern);
        firePropertyChanged("selection_background", old, pattern);
    }
    virtual void setSelectionForeground(const PatternPtr& pattern)
    {
        const PatternPtr old = std::exchange(m_selectionForeground, pattern);
        firePropertyChanged("selection_foreground", old, pattern);
    }
    virtual void setVisibleRowCount(int count)
    {
        // Negative counts are stored as 0. In the wrap layouts 0 has a meaning of its own: the
        // list then follows the viewport's height or width, see the two tracking methods.
        const int old = std::exchange(m_visibleRowCount, std::max(count, 0));
        firePropertyChanged("visible_rowcount", old, count);
    }

    const RendererPtr& getCellRenderer() const { return m_cellRenderer; }
    void setCellRenderer(const RendererPtr& renderer)
    {
        RendererPtr old = std::exchange(m_cellRenderer, renderer);
        // Setting the same renderer again does not measure, and an empty one leaves the last
        // measured sizes in place.
        if (renderer && renderer != old)
            updateFixedCellSize();
        firePropertyChanged("cellrender", old, renderer);
    }
    int getVisibleRowCount() const { return m_visibleRowCount; }

    // ---- IScrollable ----------------------------------------------------------------------------
    Dimension getPreferredScrollableViewportSize() const override
    {
        // The geometry queries are not const, so the const scrolling methods reach them through
        // this cast.
        auto* self = const_cast<AList*>(this);
        if (m_layoutOrientation != VERTICAL)
            return self->getPreferredSize();
        const Insets insets = Insets::of(getInsets());
        const Coordinate dx = insets.left + insets.right, dy = insets.top + insets.bottom;
        // With both sizes fixed no cell needs to be looked up. A width of 100, a height of 20, 8
        // rows and no insets give 100 by 160.
        if (m_fixedCellWidth > 0 && m_fixedCellHeight > 0)
            return Dimension(m_fixedCellWidth + dx, m_visibleRowCount * m_fixedCellHeight + dy);
        if (Model::getSize() > 0) {
            const Coordinate width = self->getPreferredSize().width;
            // Without two fixed sizes the first cell's height stands for every row, and the height
            // falls back to 1 if that cell has no bounds.
            const Rectangle b = self->getCellBounds(0, 0);
            return Dimension(width, detail::hasBounds(b) ? m_visibleRowCount * b.getHeight() + dy : 1);
        }
        // An empty list has no cell to measure, so unset sizes become 256 and 16. With 8 rows and
        // neither size fixed that is 256 by 128, without insets.
        return Dimension(m_fixedCellWidth > 0 ? double(m_fixedCellWidth) : 256.0,
                         (m_fixedCellHeight > 0 ? double(m_fixedCellHeight) : 16.0) * m_visibleRowCount);
    }
    Coordinate getScrollableBlockIncrement(const Rectangle& visibleRect, int orientation, int direction) const override
    {
        checkScrollableParameters(visibleRect, orientation);
        auto* self = const_cast<AList*>(this);
        // Orientation 1 is vertical and 0 horizontal; direction 1 moves towards the end and
        // anything else back. A whole visible height is the answer whenever the cells needed below
        // cannot be found.
        if (orientation == 1) {
            Coordinate inc = visibleRect.getHeight();
            if (direction == 1) {
                const int last = self->locationToIndex(
                    Point2D(visibleRect.getX(), visibleRect.getY() + visibleRect.getHeight() - 1));
                const Rectangle b = last != -1 ? self->getCellBounds(last, last) : Rectangle();
                if (detail::hasBounds(b)) {
                    // The row at the bottom edge becomes the new top row, so a row that was cut
                    // off is shown from its start. With rows of 20 and a view from 0 to 90, the
                    // row at 80 is found and the increment is 80.
                    inc = b.getY() - visibleRect.getY();
                    // Zero means one row spans the whole view. Its own height is used so that
                    // paging still advances, except at the last item.
                    if (inc == 0 && last < Model::getSize() - 1)
                        inc = b.getHeight();
                }
            } else {
                int newFirst =
                    self->locationToIndex(Point2D(visibleRect.getX(), visibleRect.getY() - visibleRect.getHeight()));
                int first = self->getFirstVisibleIndex();
                if (newFirst != -1) {
                    if (first == -1)
                        first = self->locationToIndex(visibleRect.getOrigin());
                    Rectangle nb = self->getCellBounds(newFirst, newFirst);
                    const Rectangle fb = self->getCellBounds(first, first);
                    if (detail::hasBounds(nb) && detail::hasBounds(fb)) {
                        // Moves the new top row down until the row now at the top would still fit
                        // whole at the bottom of the new view. With rows of 20, a view at 200 and
                        // height 90, the search starts at the row at 100; 100 + 90 and 120 + 90
                        // fall short of 220, while 140 + 90 does not. The row at 140 is chosen and
                        // the increment is 60.
                        while (nb.getY() + visibleRect.getHeight() < fb.getY() + fb.getHeight() && nb.getY() < fb.getY()) {
                            ++newFirst;
                            nb = self->getCellBounds(newFirst, newFirst);
                            if (!detail::hasBounds(nb))
                                break;
                        }
                        if (detail::hasBounds(nb)) {
                            inc = visibleRect.getY() - nb.getY();
                            // If the loop has come back to the current top row, the step would be
                            // zero, so the row before it is used. With rows of 100 and a view of
                            // height 50 at 200, the loop ends at the row at 200, and the row at
                            // 100 gives an increment of 100.
                            if (inc <= 0 && nb.getY() > 0) {
                                const Rectangle before = self->getCellBounds(newFirst - 1, newFirst - 1);
                                if (detail::hasBounds(before))
                                    inc = visibleRect.getY() - before.getY();
                            }
                        }
                    }
                }
            }
            return inc;
        }
        if (orientation == 0 && m_layoutOrientation != VERTICAL) {
            const Coordinate inc = visibleRect.getWidth();
            if (direction == 1) {
                const int last =
                    self->locationToIndex(Point2D(visibleRect.getX() + visibleRect.getWidth() - 1, visibleRect.getY()));
                const Rectangle b = last != -1 ? self->getCellBounds(last, last) : Rectangle();
                if (detail::hasBounds(b)) {
                    const Coordinate step = b.getX() - visibleRect.getX();
                    if (step == -1)
                        return step + b.getWidth();
                    // As in the vertical case, a column that starts at the left edge and fills the
                    // view would give no movement, so its width is used unless it holds the last
                    // item.
                    if (step == 0 && last < Model::getSize() - 1)
                        return b.getWidth();
                    return step;
                }
            } else {
                const int first =
                    self->locationToIndex(Point2D(visibleRect.getX() - visibleRect.getWidth(), visibleRect.getY()));
                const Rectangle b = first != -1 ? self->getCellBounds(first, first) : Rectangle();
                if (detail::hasBounds(b)) {
                    const Coordinate right = b.getX() + b.getWidth();
                    // A column that starts more than a page back and ends before the view is
                    // skipped, and its right edge becomes the new left edge. With columns of 100,
                    // a view at 250 and width 120, the column from 100 to 200 is found and the
                    // result is 50, not 150.
                    if (b.getX() < visibleRect.getX() - visibleRect.getWidth() && right < visibleRect.getX())
                        return visibleRect.getX() - right;
                    return visibleRect.getX() - b.getX();
                }
            }
            return inc;
        }
        return visibleRect.getWidth();
    }
    bool getScrollableTracksViewportHeight() const override
    {
        // A wrapping list without a row count takes its height from the viewport, whatever its
        // preferred size.
        if (m_layoutOrientation == VERTICAL_WRAP && m_visibleRowCount <= 0)
            return true;
        // The list is stretched only when it sits directly in a viewport taller than its preferred
        // height. With no parent, or another kind of parent, the cast gives null and the answer is
        // false.
        const auto parent = std::dynamic_pointer_cast<Viewport>(getParent());
        return parent && parent->getHeight() > const_cast<AList*>(this)->getPreferredSize().height;
    }
    bool getScrollableTracksViewportWidth() const override
    {
        if (m_layoutOrientation == HORIZONTAL_WRAP && m_visibleRowCount <= 0)
            return true;
        const auto parent = std::dynamic_pointer_cast<Viewport>(getParent());
        return parent && parent->getWidth() > const_cast<AList*>(this)->getPreferredSize().width;
    }
    Coordinate getScrollableUnitIncrement(const Rectangle& visibleRect, int orientation, int direction) const override
    {
        checkScrollableParameters(visibleRect, orientation);
        auto* self = const_cast<AList*>(this);
        if (orientation == 1) {
            const int row = self->locationToIndex(visibleRect.getOrigin());
            if (row == -1)
                return 0;
            const Rectangle b = self->getCellBounds(row, row);
            if (!detail::hasBounds(b))
                return 0;
            // Moves the next row to the top edge. A row of height 20 at 40 with the view at 45 has
            // 15 left to show, so the increment is 15.
            if (direction == 1)
                return b.getHeight() - (visibleRect.getY() - b.getY());
            if (b.getY() == visibleRect.getY() && row == 0)
                return 0;
            // A partly hidden top row is first revealed in full; only an aligned one leads on to
            // the row above. In the example of a row at 40 and a view at 45 this gives 5.
            if (b.getY() != visibleRect.getY())
                return visibleRect.getY() - b.getY();
            // The row above is found by position and not as row - 1, because in a wrap layout the
            // preceding index may lie beside this cell. The check on y below rejects an answer
            // that is not really higher up.
            const int previous = self->locationToIndex(Point2D(b.getX(), b.getY() - 1));
            const Rectangle pb = previous != -1 ? self->getCellBounds(previous, previous) : Rectangle();
            return detail::hasBounds(pb) && pb.getY() < b.getY() ? double(pb.getHeight()) : 0.0;
        }
        if (orientation == 0 && m_layoutOrientation != VERTICAL) {
            const Point2D p = visibleRect.getOrigin();
            const int i = self->locationToIndex(p);
            const Rectangle b = i != -1 ? self->getCellBounds(i, i) : Rectangle();
            // Moves to the nearer edge in the scrolling direction: in a column from 0 to 100 with
            // the view at 30, that is 30 back or 70 forward. An origin exactly on a cell edge is
            // not strictly inside, so the font size is used as the step.
            if (detail::hasBounds(b) && detail::strictlyInside(b, p))
                return direction == -1 ? visibleRect.getX() - b.getX() : b.getX() + b.getWidth() - visibleRect.getX();
        }
        return getFont().size;
    }

protected:
    AList()
    {
        setName("List");
        setOpaque(true);
    }

private:
    // Zero and negative values mean that the size is not fixed; the code that reads these two
    // fields tests for values above 0.
    Coordinate m_fixedCellWidth = -1;
    Coordinate m_fixedCellHeight = -1;
    // Value-initialised, so the first measurement in postConstructor works on an empty T. The
    // renderer must cope with that; ColumnBrowserListCellRenderer, for example, returns early when
    // an entry has no browser.
    T m_prototypeCellValue{};
    int m_visibleRowCount = 8;
    PatternPtr m_selectionForeground;
    PatternPtr m_selectionBackground;
    int m_layoutOrientation = VERTICAL;
    RendererPtr m_cellRenderer;
};

}  // namespace vardun::tavik::components
