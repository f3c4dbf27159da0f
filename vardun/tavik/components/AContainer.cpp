/*
 * Keeps an ordered list of child components and carries structural changes, validation, size
 * queries, drawing and mouse events between this container and that list. Adding and removing
 * children keep the layout manager, the descendant counts of this container and its ancestors, the
 * layout revision and the listeners in step. Layout runs top down: a container places its children
 * first, then each child is validated. Sizes come from the UI delegate, a cached value or the
 * layout manager, in that order unless a size was set by hand. Mouse events are routed by a hit
 * test plus a weakly held current target, which later drags and releases depend on.
 */
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/UiTrace.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/ScratchGraphics.h"
#include "vardun/tavik/components/layout/ALayoutManager.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/components/windows/IRedrawManager.h"

namespace vardun::tavik::components {

using vardun::com::kLockWaitDefault;
using vardun::com::exceptions::IllegalArgumentException;

namespace {

bool isNone(const Dimension& size)
{
    // Both sides must be NONE for a size to count as absent; a size with one real side is still
    // taken as an answer.
    return size.width == NONE && size.height == NONE;
}

/// Rectangles that only touch count as meeting.
bool meets(const Rectangle& a, const Rectangle& b)
{
    // With a covering x 0 to 10 and b starting at x 10, the test 10 < 10 is false and they meet;
    // with b starting at 11 they are apart.
    return !(a.getX() + a.getWidth() < b.getX() || b.getX() + b.getWidth() < a.getX() ||
             a.getY() + a.getHeight() < b.getY() || b.getY() + b.getHeight() < a.getY());
}

}  // namespace

AContainer::~AContainer() = default;

// ---- children --------------------------------------------------------------------------------

AComponent::Ptr AContainer::addImpl(const ComponentRef& childRef, int index, const vardun::com::ArbitraryType::Ptr& constraint)
{
    // This strong pointer keeps the child alive for the whole call even when the list entry holds
    // it weakly.
    const Ptr child = childRef.get();
    if (!child)
        return {};
    {
        auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
        // An index equal to the count is legal and appends, as -1 does. With three children the
        // accepted values are -1 to 3.
        if (index > getComponentCount() || index < -1)
            VARDUN_THROW(IllegalArgumentException, "illegal component position");
        // The walk starts at this container, so adding it to itself is caught as well as adding
        // one of its ancestors. A child that is not a container cannot be an ancestor and skips
        // the walk.
        if (std::dynamic_pointer_cast<AContainer>(child)) {
            for (auto walk = getPtr(); walk; walk = walk->getParent())
                if (walk == child)
                    VARDUN_THROW(IllegalArgumentException, "adding container's parent to itself");
        }
        // A component has one parent at a time, so it leaves the old one first, which also
        // corrects the old ancestors' counts. The old parent may be this very container: its count
        // then drops and the index is checked again. Moving one of three children to index 3
        // passes the first check but fails here, as two remain. That case also takes the tree lock
        // a second time on the same thread.
        if (auto oldParent = child->getParent()) {
            oldParent->remove(child);
            if (index > getComponentCount())
                VARDUN_THROW(IllegalArgumentException, "illegal component position");
        }
        if (index == -1)
            m_children.push_back(childRef);
        else
            m_children.insert(m_children.begin() + index, childRef);
        childLayoutChanged();
        child->setParent(getPtr());
        // A child with a fixed UI keeps the one it has. Without a root pane there is no look and
        // feel to install yet; installUI on an ancestor can reach the child later.
        if (!child->isUIFixed()) {
            if (auto rootPane = getRootPane())
                if (auto lookAndFeel = rootPane->getLookAndFeel())
                    child->installUI(lookAndFeel);
        }
        // The child counts itself plus everything below it: a container with four descendants adds
        // 5 here and 5 to every ancestor. remove subtracts the same way, so both must use
        // countHierarchyMembers.
        if (const int members = child->countHierarchyMembers(); members != 0) {
            m_descendantCount += members;
            adjustDescendantsOnParent(members);
        }
        invalidateIfValid();
        // The manager hears of the child after it is in the list and has its parent.
        if (m_layout)
            m_layout->addLayoutComponent(childRef, constraint);
    }
    // The guard's scope has ended, so listeners run after this call has given up its hold on the
    // tree lock.
    fireContainerEvent(events::ContainerEvent::COMPONENT_ADDED, child);
    child->createHierarchyEvents(16, child, getPtr(), events::HierarchyEvent::HIERARCHY_PARENT_CHANGED);
    return child;
}

void AContainer::remove(int index)
{
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
    // The cast turns a negative index into a very large number, so one comparison rejects both
    // ends of the range.
    if (static_cast<unsigned>(index) >= m_children.size())
        VARDUN_THROW(IllegalArgumentException, "out of bounds");
    // The local pointer keeps the child alive after its list entry is erased, since the events
    // below still need it.
    const Ptr child = m_children[index].get();
    if (!child) {
        // A weakly held child that has gone: drop its entry, nobody is left to tell.
        m_children.erase(m_children.begin() + index);
        childLayoutChanged();
        return;
    }
    // The manager is told while the child is still in the list and still has its parent.
    if (m_layout)
        m_layout->removeLayoutComponent(child);
    if (const int members = child->countHierarchyMembers(); members != 0) {
        m_descendantCount -= members;
        adjustDescendantsOnParent(-members);
    }
    child->setParent({});
    m_children.erase(m_children.begin() + index);
    childLayoutChanged();
    invalidateIfValid();
    // Listeners find the child already out of the list and without a parent; the former parent
    // reaches them through the event.
    fireContainerEvent(events::ContainerEvent::COMPONENT_REMOVED, child);
    child->createHierarchyEvents(16, child, getPtr(), events::HierarchyEvent::HIERARCHY_PARENT_CHANGED);
}

void AContainer::remove(const Ptr& component)
{
    // A component whose parent is another container, or which has no parent, is left alone without
    // an error.
    if (!component || component->getParent().get() != this)
        return;
    const auto found = std::find(m_children.begin(), m_children.end(), ComponentRef(component));
    if (found != m_children.end())
        remove(static_cast<int>(found - m_children.begin()));
}

void AContainer::removeAll()
{
    if (m_children.empty())
        return;
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
    childLayoutChanged();
    // The whole subtree leaves in one step, so the ancestors are corrected once instead of per
    // child. Three children with 0, 2 and 4 descendants make 9, and each ancestor drops by 9.
    if (m_descendantCount != 0) {
        const int old = m_descendantCount;
        m_descendantCount = 0;
        adjustDescendantsOnParent(-old);
    }
    // Children go from last to first, each out of the list before its listeners are called.
    // Testing for empty on each pass means no iterator is held across those calls.
    while (!m_children.empty()) {
        const Ptr child = m_children.back().get();
        m_children.pop_back();
        if (!child)
            continue;
        if (m_layout)
            m_layout->removeLayoutComponent(child);
        child->setParent({});
        fireContainerEvent(events::ContainerEvent::COMPONENT_REMOVED, child);
        child->createHierarchyEvents(16, child, getPtr(), events::HierarchyEvent::HIERARCHY_PARENT_CHANGED);
    }
    invalidateIfValid();
}

// Adds delta to the ancestors but not to this container, whose own count the caller has to change
// itself.
void AContainer::adjustDescendantsOnParent(int delta)
{
    // Each ancestor's count changes under that ancestor's own tree lock, one at a time (child before
    // ancestor, the order add and remove already take them in), so it never interleaves with the
    // ancestor's own add, remove or removeAll on another thread.
    for (auto ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        auto guard = VARDUN_TIMED_LOCK(ancestor->getTreeLock(), kLockWaitDefault);
        ancestor->m_descendantCount += delta;
    }
}

void AContainer::fireContainerEvent(int type, const Ptr& child)
{
    // The sender is passed as the address of the AComponent base. With several base classes that
    // address can differ from the container's, so a receiver must cast the void pointer back to
    // AComponent.
    ContainerSender::fireEvent(static_cast<void*>(static_cast<AComponent*>(this)),
                               events::ContainerEvent(getPtr(), type, child));
}

AComponent::Ptr AContainer::getComponent(int index) const
{
    if (index < 0 || index >= getComponentCount())
        throw std::out_of_range("AContainer::getComponent: index out of range");
    // The result can be empty for a valid index, when a weakly held child has gone but its entry
    // remains.
    return m_children[index].get();
}

bool AContainer::containsComponent(const Ptr& component) const
{
    return std::find(m_children.begin(), m_children.end(), ComponentRef(component)) != m_children.end();
}

int AContainer::getComponentIndex(const Ptr& component) const
{
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
    if (!component || component->getParent().get() != this)
        return -1;
    const auto found = std::find(m_children.begin(), m_children.end(), ComponentRef(component));
    return found == m_children.end() ? -1 : static_cast<int>(found - m_children.begin());
}

bool AContainer::isAncestorOf(const Ptr& component) const
{
    if (!component)
        return false;
    // Starting at the parent means a container does not count as its own ancestor.
    for (auto ancestor = component->getParent(); ancestor; ancestor = ancestor->getParent())
        if (ancestor.get() == this)
            return true;
    return false;
}

// ---- layout and validation -------------------------------------------------------------------

void AContainer::setLayout(const LayoutPtr& layout)
{
    m_layout = layout;
    invalidateIfValid();
}

void AContainer::doLayout()
{
    // Without a manager nothing is moved, and the children keep the bounds they have.
    if (m_layout)
        m_layout->layoutContainer(getPtr());
}

void AContainer::invalidate()
{
    if (m_layout)
        m_layout->invalidateLayout(getPtr());
    AComponent::invalidate();
}

void AContainer::invalidateParent()
{
    // isValidateRoot is false by default, so the request passes on upwards unless a subclass
    // answers true.
    if (!isValidateRoot())
        AComponent::invalidateParent();
}

void AContainer::validate()
{
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
    if (!isValid())
        validateTree();
}

void AContainer::validateTree()
{
    if (!isValid()) {
        // Layout comes before the children are validated because it may change their sizes, which
        // their own layout then works from.
        doLayout();
        for (const auto& entry : m_children) {
            const Ptr child = entry.get();
            if (!child)
                continue;
            auto container = std::dynamic_pointer_cast<AContainer>(child);
            // An invalid container is entered directly through validateTree; the lock taken by
            // validate is already held by the outermost call when that is where the walk began.
            if (container && !container->isValid())
                container->validateTree();
            else
                child->validate();
        }
    }
    // The base version is named explicitly: the virtual validate would find this container still
    // invalid and call validateTree again without end. It comes last, so the container turns valid
    // after its subtree has been handled.
    AComponent::validate();
}

void AContainer::invalidateTree()
{
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
    for (const auto& entry : m_children) {
        const Ptr child = entry.get();
        if (!child)
            continue;
        auto container = std::dynamic_pointer_cast<AContainer>(child);
        if (container && !container->isValid())
            container->invalidateTree();
        else
            child->invalidateIfValid();
    }
    invalidateIfValid();
}

// ---- sizes and alignment ---------------------------------------------------------------------

Dimension AContainer::sizeHint(Dimension& cache, bool isSet, Dimension (ui::AComponentUI::*fromUI)(const AComponent&) const,
                               Dimension (ALayoutManager::*query)(std::shared_ptr<AContainer>))
{
    // A size set by hand takes precedence, so the delegate is not asked then.
    if (!isSet) {
        if (const auto delegate = getUI()) {
            const Dimension size = ((*delegate).*fromUI)(*this);
            if (!isNone(size))
                return size;
        }
    }
    // The same field holds a set size and a computed one, and isSet tells them apart. A set size
    // holds even while the container is invalid; a computed 80 by 20 is returned while it is valid
    // and worked out anew after an invalidation.
    if (!isNone(cache) && (isSet || isValid()))
        return cache;
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
    // Without a manager, componentPreferredSize answers for the minimum and maximum as well as the
    // preferred size.
    const Dimension size = m_layout ? ((*m_layout).*query)(getPtr()) : componentPreferredSize();
    cache = size;
    return size;
}

Dimension AContainer::getPreferredSize()
{
    return sizeHint(m_preferredSize, isPreferredSizeSet(), &ui::AComponentUI::getPreferredSize,
                    &ALayoutManager::preferredLayoutSize);
}

Dimension AContainer::getMinimumSize()
{
    return sizeHint(m_minimumSize, isMinimumSizeSet(), &ui::AComponentUI::getMinimumSize, &ALayoutManager::minimumLayoutSize);
}

Dimension AContainer::getMaximumSize()
{
    return sizeHint(m_maximumSize, isMaximumSizeSet(), &ui::AComponentUI::getMaximumSize, &ALayoutManager::maximumLayoutSize);
}

Coordinate AContainer::getAlignmentX() const
{
    Coordinate value = NONE;
    {
        auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
        if (m_layout)
            value = m_layout->getLayoutAlignmentX(getPtr());
    }
    // NONE here means that there is no manager or that it gave no preference; the component's own
    // alignment then applies, asked for after the lock is released.
    return value != NONE ? value : AComponent::getAlignmentX();
}

Coordinate AContainer::getAlignmentY() const
{
    Coordinate value = NONE;
    {
        auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
        if (m_layout)
            value = m_layout->getLayoutAlignmentY(getPtr());
    }
    return value != NONE ? value : AComponent::getAlignmentY();
}

// ---- UI, hierarchy, description --------------------------------------------------------------

void AContainer::installUI(const LookAndFeelPtr& lookAndFeel)
{
    AComponent::installUI(lookAndFeel);
    // The loop runs over a copy, so a child's installUI that changes this list cannot invalidate
    // the iteration.
    const Children children = m_children;
    for (const auto& entry : children)
        if (const Ptr child = entry.get())
            child->installUI(lookAndFeel);
}

bool AContainer::createHierarchyEvents(int type, const Ptr& changed, const std::shared_ptr<AContainer>& changedParent,
                                       std::uint32_t changeFlags)
{
    // Child containers recurse here, so listeners deepest in the subtree hear first. The
    // children's results are dropped; the return value speaks for this component alone.
    for (const auto& entry : m_children)
        if (const Ptr child = entry.get())
            child->createHierarchyEvents(type, changed, changedParent, changeFlags);
    return AComponent::createHierarchyEvents(type, changed, changedParent, changeFlags);
}

std::string AContainer::paramString() const
{
    std::ostringstream text;
    text << AComponent::paramString() << ",alignmentX=" << getAlignmentX() << ",alignmentY=" << getAlignmentY();
    const auto writeSize = [&text](const char* name, const Dimension& size) {
        text << "," << name << "=" << Rectangle(0, 0, size.width, size.height);
    };
    // The fields are read directly because the getters could run a layout query. They are written
    // only when set, since otherwise they may hold a computed value.
    if (isMaximumSizeSet())
        writeSize(kMaximumSize, m_maximumSize);
    if (isMinimumSizeSet())
        writeSize(kMinimumSize, m_minimumSize);
    if (isPreferredSizeSet())
        writeSize(kPreferredSize, m_preferredSize);
    return text.str();
}

void AContainer::print(std::ostream& stream) const
{
    stream << toString() << std::endl;
    for (const auto& entry : m_children)
        if (const Ptr child = entry.get())
            stream << " " << child->toString() << std::endl;
}

// ---- painting --------------------------------------------------------------------------------

void AContainer::drawChildren(const ContextPtr& context)
{
    ScratchGraphics scratch(context);
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
    // Index 0 is drawn last and so ends up in front, which matches the hit tests, where the lowest
    // index wins.
    for (int index = getComponentCount() - 1; index >= 0; --index) {
        const Ptr child = m_children[index].get();
        // A child that draws nothing is passed over, unless the UI trace lists what is drawn.
        if (!child || (child->drawsNothing() && !UiTrace::isOn()) || !child->isVisible())
            continue;
        const Rectangle bounds = child->getBounds();
        // Both rectangles are in this container's coordinates here, so the test has to come before
        // the translation.
        if (!meets(context->clipExtents(), bounds))
            continue;
        // Scoped to one pass, so the translation, clip and stroke colour set for this child do not
        // carry over to the next.
        ScratchGraphics childState(context);
        context->translate(bounds.getOrigin());
        // The origin has already moved to the child, so its clip starts at 0, 0. A child at 30, 10
        // sized 50 by 20 is clipped to 0, 0, 50, 20.
        context->clip(Rectangle(0, 0, bounds.getWidth(), bounds.getHeight()));
        context->setStrokeColor(child->getForegroundColor());
        child->draw(context);
    }
}

void AContainer::paint(const ContextPtr& context)
{
    if (!isShowing())
        return;
    ScratchGraphics scratch(context);
    context->rect(getBounds());
    // The fill goes down before draw, which would otherwise be painted over.
    context->fill();
    draw(context);
}

// ---- hit testing -----------------------------------------------------------------------------

AComponent::Ptr AContainer::getComponentAt(const Point2D& point)
{
    if (!contains(point))
        return {};
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
    for (const auto& entry : m_children) {
        const Ptr child = entry.get();
        // contains expects the component's own coordinates: point 35, 12 against a child at 30, 10
        // is tested as 5, 2. The search stays at this level and does not enter child containers.
        if (child && child->contains(point - child->getLocation()))
            return child;
    }
    return getPtr();
}

AComponent::Ptr AContainer::findComponentAt(const Point2D& point, bool includeSelf)
{
    {
        auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWaitDefault);
        // Children are tried before this container's own bounds are checked, so a child reaching
        // beyond those bounds can still be found.
        for (const auto& entry : m_children) {
            const Ptr child = entry.get();
            if (!child)
                continue;
            const Point2D local = point - child->getLocation();
            if (!child->isVisible() || !child->contains(local))
                continue;
            if (auto container = std::dynamic_pointer_cast<AContainer>(child)) {
                // With includeSelf a child container that contains the point answers with itself
                // at least. Without it, a container with no hit inside is looked through and the
                // search goes on to the siblings behind it.
                if (auto found = container->findComponentAt(local, includeSelf))
                    return found;
                continue;
            }
            return child;
        }
    }
    if (includeSelf && contains(point))
        return getPtr();
    return {};
}

// ---- mouse routing ---------------------------------------------------------------------------

bool AContainer::processMouseEvent(events::MouseEvent& event)
{
    // The target is empty only when neither a visible child nor this container is under the
    // pointer.
    const Ptr target = findComponentAt(event.getLocation(), true);
    const Ptr over = m_mouseOverComponent.lock();
    const Ptr self = getPtr();

    if (event.getType() == events::TAVIK_MOUSE_DRAGGED) {
        // Drags belong to the component that got the press, wherever the pointer is now; it hears
        // the pointer leave and come back (a button is no longer pressed once it has left).
        if (!over)
            return false;
        // The base version is called for this container itself; calling the virtual method on over
        // would come straight back here.
        if (over == self)
            return AComponent::processMouseEvent(event);
        // Work is done on a copy so the caller's event keeps its location and source.
        events::MouseEvent copy(event);
        retargetMouseEvent(over, copy);
        const bool inside = over->contains(copy.getLocation());
        // A crossing is sent only when the state changes: inside, outside, outside, inside gives
        // one exited and one entered.
        if (inside != m_dragInside) {
            m_dragInside = inside;
            events::MouseEvent crossing(copy);
            crossing.setType(inside ? events::TAVIK_MOUSE_ENTERED : events::TAVIK_MOUSE_EXITED);
            over->fireMouseEvent(crossing);
        }
        return over->processMouseEvent(copy);
    }
    // The release goes to the remembered component even when the pointer is now over another one.
    if (event.getType() == events::TAVIK_MOUSE_RELEASED && over) {
        events::MouseEvent copy(event);
        retargetMouseEvent(over, copy);
        const bool handled = over == self ? AComponent::processMouseEvent(copy) : over->processMouseEvent(copy);
        if (!m_dragInside) {
            // Released away from the pressed component, which already heard the pointer leave:
            // what is under the pointer now is entered.
            m_dragInside = true;
            // Cleared first so that updateMouseOver finds no old target and does not send a second
            // exited.
            m_mouseOverComponent.reset();
            updateMouseOver(target, event);
        }
        return handled;
    }
    // Every event other than a drag or a release with a known target starts afresh here. The
    // crossing events go out before the event itself.
    m_dragInside = true;
    updateMouseOver(target, event);
    if (!target || target == self)
        return AComponent::processMouseEvent(event);
    events::MouseEvent copy(event);
    retargetMouseEvent(target, copy);
    return target->processMouseEvent(copy);
}

void AContainer::updateMouseOver(const Ptr& target, const events::MouseEvent& event)
{
    const Ptr old = m_mouseOverComponent.lock();
    // Also covers both being empty. An old target that has been destroyed reads as empty, so it
    // gets no exited.
    if (old == target)
        return;
    if (old) {
        events::MouseEvent exited(event);
        exited.setType(events::TAVIK_MOUSE_EXITED);
        retargetMouseEvent(old, exited);
        // A nested container may track a target of its own, which has to be told too. The event is
        // already in that container's coordinates, as dropMouseOver requires. This container is
        // excluded because the call would clear the very field being updated.
        if (auto container = std::dynamic_pointer_cast<AContainer>(old); container && container.get() != this)
            container->dropMouseOver(exited);
        old->fireMouseEvent(exited);
    }
    if (target) {
        events::MouseEvent entered(event);
        entered.setType(events::TAVIK_MOUSE_ENTERED);
        retargetMouseEvent(target, entered);
        target->fireMouseEvent(entered);
    }
    m_mouseOverComponent = target;
}

void AContainer::dropMouseOver(const events::MouseEvent& exited)
{
    const Ptr old = m_mouseOverComponent.lock();
    // Forgotten before any listener runs, so a nested call finds nothing left to report.
    m_mouseOverComponent.reset();
    // When the target was this container itself, the caller sends its exited.
    if (!old || old.get() == this)
        return;
    events::MouseEvent inner(exited);
    retargetMouseEvent(old, inner);
    // Recursing before firing gives the order deepest first.
    if (auto container = std::dynamic_pointer_cast<AContainer>(old))
        container->dropMouseOver(inner);
    old->fireMouseEvent(inner);
}

void AContainer::retargetMouseEvent(const Ptr& component, events::MouseEvent& event) const
{
    // The walk stops at this container: a nested container that routes an event already has it in
    // its own coordinates, and subtracting its own location again would misplace it.
    Point2D location = event.getLocation();
    if (component.get() != this) {
        location = location - component->getLocation();
        // Subtracts each location on the way up to this container. For a component at 5, 5 inside
        // a child at 10, 10, an event at 20, 30 becomes 15, 25 and then 5, 15.
        for (auto ancestor = component->getParent(); ancestor && ancestor.get() != this; ancestor = ancestor->getParent())
            location = location - ancestor->getLocation();
    }
    event.setLocation(location);
    event.setSource(component);
}

}  // namespace vardun::tavik::components
