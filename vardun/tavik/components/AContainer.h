#pragma once
// A component that holds other components: an ordered child list (index 0 is drawn last and hit
// first), an optional layout manager, descendant counts kept up to date on every change, validation
// of the subtree, container events, and the routing of mouse events to the deepest component under
// the pointer. The container owns the children that it holds strongly; a child never owns its parent.
// Window thread; the tree lock makes the child list safe against timer and script threads.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/ComponentRef.h"
#include "vardun/tavik/components/events/ContainerEvent.h"

namespace vardun::tavik::components {

class ALayoutManager;

class AContainer : public AComponent, public vardun::com::events::EventSender<events::ContainerEvent> {
public:
    using ContainerSender = vardun::com::events::EventSender<events::ContainerEvent>;
    using Children = std::vector<ComponentRef>;
    using LayoutPtr = std::shared_ptr<ALayoutManager>;

    AContainer() { markKind(kContainerKind); }
    ~AContainer() override;

    /// This container's own shared pointer (hides the component's, which it converts to).
    std::shared_ptr<AContainer> getPtr() const { return std::dynamic_pointer_cast<AContainer>(AComponent::getPtr()); }

    // ---- component operations replaced ------------------------------------------------------

    /// The component text, the alignments and each size hint that is set.
    std::string paramString() const override;
    /// Own UI, then every child's.
    void installUI(const LookAndFeelPtr& lookAndFeel) override;
    /// A validate root stops the upward invalidation.
    void invalidateParent() override;
    /// Routes `event` to the deepest visible component under the pointer (see the source).
    bool processMouseEvent(events::MouseEvent& event) override;
    int countHierarchyMembers() const override { return m_descendantCount + 1; }
    /// Passes the event to every child first, then applies the component rule.
    bool createHierarchyEvents(int type, const Ptr& changed, const std::shared_ptr<AContainer>& changedParent,
                               std::uint32_t changeFlags) override;
    /// Own line, then one line per direct child.
    void print(std::ostream& stream) const override;
    Coordinate getAlignmentX() const override;
    Coordinate getAlignmentY() const override;
    /// The first direct child (visible or not) that contains `point`, else this container when it
    /// contains it.
    Ptr getComponentAt(const Point2D& point) override;
    Ptr getComponentAt(Coordinate x, Coordinate y) override { return getComponentAt(Point2D(x, y)); }
    Dimension getMaximumSize() override;
    Dimension getMinimumSize() override;
    Dimension getPreferredSize() override;
    /// Tells the layout manager, then the component rule.
    void invalidate() override;
    /// Draws the visible children that meet the clip, from the last index to index 0.
    void drawChildren(const ContextPtr& context) override;
    void doLayout() override;
    void validate() override;
    /// Fills the bounds with the current fill and draws, when showing.
    void paint(const ContextPtr& context) override;

    // ---- container operations ---------------------------------------------------------------

    virtual void invalidateTree();
    /// Adds `child` at `index` (-1: at the end) under the tree lock; empty child gives an empty result.
    /// Raises IllegalArgumentException for an illegal position or a container added to itself.
    virtual Ptr addImpl(const ComponentRef& child, int index, const vardun::com::ArbitraryType::Ptr& constraint);
    virtual bool containsComponent(const Ptr& component) const;
    /// Raises std::out_of_range outside 0 .. count-1.
    virtual Ptr getComponent(int index) const;
    virtual int getComponentCount() const { return static_cast<int>(m_children.size()); }
    /// The child list itself.
    virtual const Children& getComponents() const { return m_children; }
    virtual LayoutPtr getLayout() const { return m_layout; }
    virtual bool isAncestorOf(const Ptr& component) const;
    virtual bool isValidateRoot() const { return false; }
    /// Raises IllegalArgumentException "out of bounds" outside 0 .. count-1.
    virtual void remove(int index);
    /// Removes `component` when it is a child; nothing otherwise.
    virtual void remove(const Ptr& component);
    virtual void removeAll();
    /// Stores the manager (empty: none) and invalidates; existing children are not handed to it.
    virtual void setLayout(const LayoutPtr& layout);
    /// The deepest visible component at `point`, searched front to back.
    virtual Ptr findComponentAt(const Point2D& point, bool includeSelf);
    virtual void validateTree();

    /// A child asks for `area` (this container's coordinates) to be redrawn on its own behalf: where
    /// it was before it moved, or where it draws now. A container that keeps a picture of its
    /// children tells from the child which part of that picture is stale; by default the same as
    /// redraw(area). Window thread.
    virtual void redrawChild(const AComponent& child, const Rectangle& area)
    {
        (void)child;
        redraw(area);
    }
    /// True for a container that keeps a picture of its children (a cached layer): before each paint
    /// the redraw manager hands it every dirty area inside it (childAreaDirty) and draws it over
    /// that area itself, instead of the descendant that asked. False by default.
    virtual bool keepsPictureOfChildren() const { return false; }
    /// `area` (this container's coordinates) of `child`, or of something inside it, is to be redrawn
    /// in the coming paint. Called by the redraw manager only while keepsPictureOfChildren answers
    /// true. Window thread.
    virtual void childAreaDirty(const AComponent& child, const Rectangle& area)
    {
        (void)child;
        (void)area;
    }

    /// Front of addImpl that wraps a constraint value.
    Ptr add(const ComponentRef& child, int index = -1) { return addImpl(child, index, {}); }
    template <class Constraint>
    Ptr add(const ComponentRef& child, const Constraint& constraint, int index = -1)
    {
        return addImpl(child, index, vardun::com::ArbitraryType::create(constraint));
    }
    /// -1 for an empty component or one that is not a child.
    int getComponentIndex(const Ptr& component) const;
    int getDescendantCount() const noexcept { return m_descendantCount; }
    /// Raised whenever a child is added or removed, moves, changes size, or is shown or hidden: a
    /// container that keeps what it found among its children (which of them lie in an area) knows
    /// from it when to look again. Any thread.
    std::uint64_t getChildLayoutRevision() const noexcept { return m_childLayoutRevision.load(std::memory_order_acquire); }
    /// A child's place, size or visibility changed; called by the child.
    void childLayoutChanged() noexcept { m_childLayoutRevision.fetch_add(1, std::memory_order_acq_rel); }

    /// Sends exited to the old and entered to the new target, straight to their listeners.
    void updateMouseOver(const Ptr& target, const events::MouseEvent& event);
    /// The pointer has left this container (`exited` in its coordinates): what it was over inside,
    /// where this container routes on its own (a document's element hosting further components),
    /// hears it leave too, deepest first.
    void dropMouseOver(const events::MouseEvent& exited);
    /// Moves the event's location (in this container's coordinates) into `component`'s and makes it
    /// the source. A component that is no longer below this container is taken as placed in the
    /// space of its topmost ancestor.
    void retargetMouseEvent(const Ptr& component, events::MouseEvent& event) const;

    boost::signals2::connection addContainerListener(ContainerSender::Listener listener)
    {
        return ContainerSender::addEventListener(std::move(listener));
    }

private:
    void insertComponent(const Ptr& child, int index);
    void adjustDescendantsOnParent(int delta);
    void fireContainerEvent(int type, const Ptr& child);
    /// A size hint: the delegate's when the hint is not set and the delegate gives one, else the cache
    /// while it holds, else the layout's answer (cached).
    Dimension sizeHint(Dimension& cache, bool isSet, Dimension (ui::AComponentUI::*fromUI)(const AComponent&) const,
                       Dimension (ALayoutManager::*query)(std::shared_ptr<AContainer>));

    // Written under this container's tree lock; atomic because getDescendantCount and a child's
    // countHierarchyMembers read it without.
    std::atomic<int> m_descendantCount{0};
    std::atomic<std::uint64_t> m_childLayoutRevision{0};
    Children m_children;
    std::weak_ptr<AComponent> m_mouseOverComponent;
    // During a drag: whether the pointer is inside the component that got the press, which hears
    // exited and entered as the pointer leaves and comes back.
    bool m_dragInside = true;
    LayoutPtr m_layout;
};

template <class T>
std::shared_ptr<T> AComponent::getFirstContainer() const
{
    for (auto container = firstContainer(); container; container = container->getParent())
        if (auto found = std::dynamic_pointer_cast<T>(container))
            return found;
    return {};
}

class Window;
class RootPane;
/// Found by the kind bit their constructors set.
template <>
std::shared_ptr<Window> AComponent::getFirstContainer<Window>() const;
template <>
std::shared_ptr<RootPane> AComponent::getFirstContainer<RootPane>() const;

}  // namespace vardun::tavik::components
