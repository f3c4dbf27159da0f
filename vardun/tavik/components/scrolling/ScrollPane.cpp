/*
 * Assembles a scrolling container from replaceable parts and keeps its fields, child components
 * and listeners in line with each other. postConstructor installs the layout, then the viewport
 * and both bars, through the same setters that callers use later. Viewports and bars are exchanged
 * by replacePart, while corners are looked up through cornerField. A changed part, corner, policy
 * or border ends in revalidate and redraw.
 */
#include "vardun/tavik/components/scrolling/ScrollPane.h"

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/scrolling/ScrollPaneLayout.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/geometry/Insets.h"

namespace vardun::tavik::components {

using vardun::com::exceptions::IllegalArgumentException;

// The pane is kept as a plain pointer: it holds its bars by shared_ptr, so an owning pointer back
// would form a cycle and neither would be freed.
ScrollPane::MyScrollbar::MyScrollbar(ScrollPane* pane, std::int32_t orientation)
    : Scrollbar(orientation, 0, 10, 0, 100), m_scrollPane(pane)
{
}

ScrollPane::MyScrollbar::~MyScrollbar() = default;

ScrollPane::Ptr ScrollPane::create(const AComponent::Ptr& view)
{
    auto pane = createComponent<ScrollPane>();
    if (view)
        pane->setViewportView(view);
    return pane;
}

ScrollPane::~ScrollPane() = default;

AComponent::UIPtr ScrollPane::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<ScrollPane>() : UIPtr();
}

void ScrollPane::postConstructor()
{
    AContainer::postConstructor();
    // The layout comes first so that it is in place when the parts below are added under their
    // areas.
    setLayout(ScrollPaneLayout::create());
    setVerticalScrollbarPolicy(m_verticalPolicy);
    setHorizontalScrollbarPolicy(m_horizontalPolicy);
    // The create methods are virtual, so a subclass can supply its own viewport or bars. Called
    // from the C++ constructor, they would not reach the subclass's versions.
    setViewport(createViewport());
    setVerticalScrollbar(createVerticalScrollbar());
    setHorizontalScrollbar(createHorizontalScrollbar());
    setOpaque(true);
    setName("ScrollPane");
}

void ScrollPane::setLayout(const LayoutPtr& layout)
{
    if (!layout) {
        AContainer::setLayout(layout);
        return;
    }
    // The type is checked before anything is installed, so a wrong kind of layout raises and
    // leaves the present one in use.
    const auto scrollLayout = std::dynamic_pointer_cast<ScrollPaneLayout>(layout);
    if (!scrollLayout)
        VARDUN_THROW(IllegalArgumentException, "LayoutManager must be a ScrollPaneLayout");
    AContainer::setLayout(layout);
    scrollLayout->syncWithScrollPane(*this);
}

ScrollPane::ViewportPtr ScrollPane::createViewport()
{
    return Viewport::create();
}

ScrollPane::ScrollbarPtr ScrollPane::createHorizontalScrollbar()
{
    return createComponent<MyScrollbar>(this, Scrollbar::HORIZONTAL);
}

ScrollPane::ScrollbarPtr ScrollPane::createVerticalScrollbar()
{
    return createComponent<MyScrollbar>(this, Scrollbar::VERTICAL);
}

template <class T>
void ScrollPane::replacePart(std::shared_ptr<T>& field, const std::shared_ptr<T>& part, Area area,
                             const char* property)
{
    // The old part is copied out first, as field is a reference to the member itself. The property
    // change is fired last, so a listener calling the getter already receives the new part.
    const std::shared_ptr<T> old = field;
    field = part;
    if (part)
        add(part, area);
    else if (old)
        remove(old);
    firePropertyChanged(property, old, part);
    revalidate();
    redraw();
}

void ScrollPane::setViewport(const ViewportPtr& viewport)
{
    replacePart(m_viewport, viewport, VIEWPORT, kViewportProperty);
}

void ScrollPane::setRowHeader(const ViewportPtr& viewport)
{
    replacePart(m_rowHeader, viewport, ROW_HEADER, "");
}

void ScrollPane::setColumnHeader(const ViewportPtr& viewport)
{
    replacePart(m_columnHeader, viewport, COLUMN_HEADER, "");
}

void ScrollPane::setHorizontalScrollbar(const ScrollbarPtr& scrollbar)
{
    replacePart(m_horizontalScrollbar, scrollbar, HORIZONTAL_SCROLLBAR, kHorizontalScrollbarProperty);
}

void ScrollPane::setVerticalScrollbar(const ScrollbarPtr& scrollbar)
{
    replacePart(m_verticalScrollbar, scrollbar, VERTICAL_SCROLLBAR, kVerticalScrollbarProperty);
}

void ScrollPane::setVerticalScrollbarPolicy(VerticalScrollbarPolicy policy)
{
    const auto old = m_verticalPolicy;
    m_verticalPolicy = policy;
    // The old and new policy are not compared here, so setting the present policy again still runs
    // revalidate and redraw.
    firePropertyChanged(kVerticalPolicyProperty, static_cast<std::int32_t>(old), static_cast<std::int32_t>(policy));
    revalidate();
    redraw();
}

void ScrollPane::setHorizontalScrollbarPolicy(HorizontalScrollbarPolicy policy)
{
    const auto old = m_horizontalPolicy;
    m_horizontalPolicy = policy;
    firePropertyChanged(kHorizontalPolicyProperty, static_cast<std::int32_t>(old), static_cast<std::int32_t>(policy));
    revalidate();
    redraw();
}

void ScrollPane::setViewportBorder(const BorderPtr& border)
{
    const BorderPtr old = m_viewportBorder;
    m_viewportBorder = border;
    firePropertyChanged("", old, border);
    revalidate();
    redraw();
}

Rectangle ScrollPane::getViewportBorderBounds() const
{
    // Headers push the origin and shrink the size, while bars only shrink it; hidden parts take no
    // space. A 200 by 100 pane with insets of 1, a column header 20 high and a vertical bar 15
    // wide gives x 1, y 21, width 183 and height 78.
    const Insets insets = Insets::of(getInsets());
    Coordinate x = insets.left, y = insets.top;
    Coordinate width = getWidth() - (insets.left + insets.right);
    Coordinate height = getHeight() - (insets.top + insets.bottom);
    if (m_columnHeader && m_columnHeader->isVisible()) {
        y += m_columnHeader->getHeight();
        height -= m_columnHeader->getHeight();
    }
    if (m_rowHeader && m_rowHeader->isVisible()) {
        x += m_rowHeader->getWidth();
        width -= m_rowHeader->getWidth();
    }
    if (m_verticalScrollbar && m_verticalScrollbar->isVisible())
        width -= m_verticalScrollbar->getWidth();
    if (m_horizontalScrollbar && m_horizontalScrollbar->isVisible())
        height -= m_horizontalScrollbar->getHeight();
    return Rectangle(x, y, width, height);
}

void ScrollPane::setViewportView(const AComponent::Ptr& view)
{
    // The viewport is created even if the view is empty.
    if (!m_viewport)
        setViewport(createViewport());
    m_viewport->setView(view);
}

void ScrollPane::setRowHeaderView(const AComponent::Ptr& view)
{
    // Going through setRowHeader makes the new viewport a child under ROW_HEADER; later calls
    // reuse it.
    if (!m_rowHeader)
        setRowHeader(createViewport());
    m_rowHeader->setView(view);
}

void ScrollPane::setColumnHeaderView(const AComponent::Ptr& view)
{
    if (!m_columnHeader)
        setColumnHeader(createViewport());
    m_columnHeader->setView(view);
}

AComponent::Ptr& ScrollPane::cornerField(std::int32_t key)
{
    if (key < LOWER_LEFT_CORNER || key > UPPER_TRAILING_CORNER)
        VARDUN_THROW(IllegalArgumentException, "bad location.");
    // Keys 9 to 12 fold onto 5 to 8, so 11 becomes 7 and yields the upper left field. After the
    // range check, only 8 is left for the default case.
    switch (key >= LOWER_LEADING_CORNER ? key - 4 : key) {
    case LOWER_LEFT_CORNER:
        return m_lowerLeft;
    case LOWER_RIGHT_CORNER:
        return m_lowerRight;
    case UPPER_LEFT_CORNER:
        return m_upperLeft;
    default:
        return m_upperRight;
    }
}

AComponent::Ptr ScrollPane::getCorner(std::int32_t key) const
{
    // The lookup changes nothing and the result is returned as a copy, so the pane stays as it was
    // despite the const_cast.
    return const_cast<ScrollPane*>(this)->cornerField(key);
}

void ScrollPane::setCorner(std::int32_t key, const AComponent::Ptr& corner)
{
    // A bad key raises here, before any field or child has changed.
    AComponent::Ptr& field = cornerField(key);
    const AComponent::Ptr old = field;
    field = corner;
    // Removing comes before adding, so setting the same component again takes it out and puts it
    // back.
    if (old)
        remove(old);
    // The area is folded in the same way as the field lookup, so key 12 adds the component under
    // 8.
    if (corner)
        add(corner, static_cast<Area>(key >= LOWER_LEADING_CORNER ? key - 4 : key));
    firePropertyChanged("", old, corner);
    revalidate();
    redraw();
}

}  // namespace vardun::tavik::components
