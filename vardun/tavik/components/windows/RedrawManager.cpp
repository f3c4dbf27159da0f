/*
 * Gathers dirty rectangles per component, limits how often a window is asked to repaint, and draws
 * what has gathered. addDirtyRegion files a rectangle in m_dirty, and requestWindowRedraw either
 * invalidates the window at once or parks the request with WindowUpdater until refreshParked lets
 * it through. drawDirtyRegions swaps the map out, merges dirty components into their topmost dirty
 * ancestors, draws those and returns the surface areas drawn. m_lock guards the map, the throttle
 * state and the invalid roots; it is released before a window is invalidated or a component draws.
 */
#include "vardun/tavik/components/windows/RedrawManager.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <map>

#include "vardun/com/threads/Stopwatch.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/math/Matrix.h"
#include "vardun/tavik/components/windows/TimedUpdater.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/geometry/detail/RectangleUnion.h"

namespace vardun::tavik::components {

using vardun::tavik::detail::overlap;
using vardun::tavik::detail::unite;

namespace {

// Parked repaints only: a window waiting for its turn asks for the next tick, and with none parked
// the ticks are skipped.
using WindowUpdater =
    vardun::tavik::TimedUpdater<std::weak_ptr<Window>, RefreshWindow, 33, vardun::tavik::UpdaterOnWake<>>;

// The registry of managers: any thread may ask for a window's manager, so it has a lock of its own.
struct Registry {
    std::mutex lock;
    // Weak keys do not keep a window alive, and ordering by owner keeps a key's place in the map
    // stable even after its window has expired.
    std::map<std::weak_ptr<Window>, RedrawManager::Ptr, std::owner_less<std::weak_ptr<Window>>> managers;
};

Registry& registry()
{
    static Registry s_registry;
    return s_registry;
}

// The redraw clock: made and started by the first window request.
std::once_flag s_clockStarted;
vardun::com::Stopwatch* s_clock = nullptr;

bool isEmpty(const Rectangle& r)
{
    // Written as negated comparisons so that a NaN width or height counts as empty too.
    return !(r.getWidth() > 0) || !(r.getHeight() > 0);
}

/// The overlap of `r` with (0, 0, width, height); (0, 0, 0, 0) when they do not overlap.
Rectangle clipTo(const Rectangle& r, Coordinate width, Coordinate height)
{
    return detail::overlap(r, Rectangle(0, 0, width, height));
}

/// The shift the context draws through, when a translation is all it does.
std::optional<Point2D> translationOf(IDrawContext& context)
{
    math::Matrix matrix = math::identity3();
    context.getMatrix(matrix);
    // A matrix with rows (1, 0, 12) and (0, 1, 5) gives the shift (12, 5); any scale, rotation or
    // shear gives no shift.
    if (!math::is3x3(matrix) || matrix(0, 0) != 1.0 || matrix(1, 1) != 1.0 || matrix(0, 1) != 0.0 ||
        matrix(1, 0) != 0.0)
        return std::nullopt;
    return Point2D(matrix(0, 2), matrix(1, 2));
}

/// `r` grown to whole device pixels when the context only translates: an edge that cuts a pixel
/// would blend the new drawing with the old one there.
Rectangle toWholePixels(IDrawContext& context, const Rectangle& r)
{
    const auto shift = translationOf(context);
    if (!shift)
        return r;
    return detail::toWholePixels(r, *shift);
}

/// Where `r` (the context's coordinates) lies on its surface, in whole pixels; the surface's whole
/// size when the context draws through more than a translation.
Rectangle onSurfaceOf(IDrawContext& context, const Rectangle& r)
{
    if (const auto shift = translationOf(context))
        return detail::wholePixelsOnSurface(r, *shift);
    const auto surface = context.getSurface();
    return surface ? surface->getSize() : r;
}

// Runs during static initialisation, so components can find their managers without an explicit
// setup call.
const bool s_resolverInstalled = (RedrawManager::installResolver(), true);

// The root whose dirty area is being drawn on this thread.
thread_local const AComponent* t_drawingRoot = nullptr;

// That root's pass: its clip on the surface and the areas it said it changed, if it did.
struct Pass {
    // False outside a root's draw, which makes narrowDrawnArea do nothing there.
    bool open = false;
    // Kept apart from the list, because a narrowed pass with no areas means that nothing changed,
    // while a pass that was not narrowed counts its whole clip as drawn.
    bool narrowed = false;
    Rectangle clip{0, 0, 0, 0};
    std::vector<Rectangle> areas;
};
thread_local Pass t_pass;

}  // namespace

// ---- lookup -----------------------------------------------------------------------------------

RedrawManager::Ptr RedrawManager::currentManager(const ComponentPtr& component)
{
    if (!component)
        return {};
    auto window = component->getFirstContainer<Window>();
    if (!window)
        return {};
    auto& files = registry();
    {
        std::lock_guard lock(files.lock);
        auto found = files.managers.find(window);
        if (found != files.managers.end())
            return found->second;
    }
    // Built without the lock, so two threads may each make one; the emplace below decides which is
    // kept, and only the thread whose manager was filed adds the close listener.
    auto manager = std::make_shared<RedrawManager>();
    {
        std::lock_guard lock(files.lock);
        auto [entry, inserted] = files.managers.emplace(window, manager);
        if (!inserted)
            return entry->second;  // another thread filed one meanwhile
    }
    // The listener is held by the window itself, so capturing a shared pointer would make the
    // window own itself.
    std::weak_ptr<Window> weak = window;
    window->addOnCloseListener([weak](void*, const OnCloseEvent&) {
        auto& files = registry();
        std::lock_guard lock(files.lock);
        files.managers.erase(weak);
    });
    return manager;
}

void RedrawManager::installResolver()
{
    IRedrawManager::setResolver([](const AComponent& component) -> IRedrawManager::Ptr {
        return currentManager(component.getPtr());
    });
}

std::int64_t RedrawManager::clockMilliseconds()
{
    std::call_once(s_clockStarted, [] { s_clock = new vardun::com::Stopwatch(); });
    return s_clock->elapsedNanoseconds() / 1'000'000;
}

// ---- requests ---------------------------------------------------------------------------------

void RedrawManager::addDirtyRegion(const ComponentPtr& component, const Rectangle& rectangle)
{
    if (isEmpty(rectangle) || !component)
        return;
    if (!(component->getWidth() > 0) || !(component->getHeight() > 0))
        return;
    // A component that is already queued only needs its rectangle grown: its first request has
    // gone on to the window, so no second one is made.
    if (extendDirtyRegion(component, rectangle))
        return;
    if (!component->isShowing())
        return;
    {
        auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
        // Asked again because another thread may have filed the component since the first look.
        // The call takes m_lock a second time on this thread, so the lock has to be recursive.
        if (extendDirtyRegion(component, rectangle))
            return;
        m_dirty.emplace(component, rectangle);
    }
    requestWindowRedraw(component->getFirstContainer<Window>(), rectangle);
}

bool RedrawManager::extendDirtyRegion(const ComponentPtr& component, const Rectangle& rectangle)
{
    auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    auto found = m_dirty.find(component);
    if (found == m_dirty.end())
        return false;
    found->second = unite(found->second, rectangle);
    return true;
}

void RedrawManager::requestWindowRedraw(const std::shared_ptr<Window>& window, const Rectangle& rectangle)
{
    if (!window)
        return;
    const std::int64_t now = clockMilliseconds();
    bool redrawNow = false;
    {
        auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
        // A request exactly kThrottleMs after the last one is still parked here, while
        // refreshParked already lets that same distance through.
        if (now - m_timestamp > kThrottleMs) {
            m_timestamp = now;
            redrawNow = true;
        } else {
            // The last parked rectangle replaces earlier ones; the areas to draw are kept
            // separately, per component, in m_dirty.
            m_parkedBounds = rectangle;
        }
    }
    // Done after the lock is released, so neither the window nor the updater is called with m_lock
    // held.
    if (redrawNow)
        window->invalidateWindow(rectangle);
    else
        WindowUpdater::instance().update(window);
}

// True means the parked request is finished, whether shown or no longer needed; false means it
// came too early and must wait for another tick.
bool RedrawManager::refreshParked(Window& window)
{
    const std::int64_t now = clockMilliseconds();
    Rectangle bounds;
    {
        auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
        // A paint since took every dirty region (a request made while the window was about to
        // paint, work done right before it): nothing is left for this request to show.
        if (m_dirty.empty())
            return true;
        if (now - m_timestamp < kThrottleMs)
            return false;
        m_timestamp = now;
        bounds = m_parkedBounds;
    }
    window.invalidateWindow(bounds);
    return true;
}

bool RefreshWindow::operator()(const std::weak_ptr<Window>& window) const
{
    auto alive = window.lock();
    // A window that is gone counts as finished, so its request is not kept waiting.
    if (!alive)
        return true;
    auto manager = RedrawManager::currentManager(alive);
    if (!manager || manager->refreshParked(*alive))
        return true;
    WindowUpdater::instance().wake();  // its turn comes at a later tick
    return false;
}

Rectangle RedrawManager::getDirtyRegion(const ComponentPtr& component)
{
    auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    auto found = m_dirty.find(component);
    return found == m_dirty.end() ? Rectangle(0, 0, 0, 0) : found->second;
}

void RedrawManager::markCompletelyClean(const ComponentPtr& component)
{
    // Drops this component's own entry only; dirty descendants stay queued.
    auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    m_dirty.erase(component);
}

// ---- drawing ------------------------------------------------------------------------------------

std::vector<Rectangle> RedrawManager::drawDirtyRegions()
{
    DirtyMap taken;
    {
        auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
        // Swapping empties m_dirty in one step and lets drawing go on without the lock. Whatever
        // becomes dirty while drawing lands in the fresh map and waits for the next pass.
        taken.swap(m_dirty);
    }
    return drawDirtyRegions(taken);
}

bool RedrawManager::isDrawingRoot(const AComponent& component)
{
    // The root is kept per thread, so a call from a thread that is not drawing gets false.
    return t_drawingRoot == &component;
}

// Walks up from each dirty component to its nearest ancestor that keeps a picture of its children,
// tells that ancestor which part went stale and makes it dirty there as well. Without the second
// step the keeper would not be drawn for a change that only its child reported.
void RedrawManager::handToPictureKeepers(DirtyMap& map)
{
    // Collected first and merged afterwards, because the loop below is still iterating over the
    // map.
    std::vector<std::pair<ComponentPtr, Rectangle>> keepers;
    for (const auto& [dirty, rectangle] : map) {
        Rectangle area = clipTo(rectangle, dirty->getWidth(), dirty->getHeight());
        ComponentPtr child = dirty;
        for (auto parent = dirty->getParent(); parent && !isEmpty(area); parent = parent->getParent()) {
            // Moves the area into the parent's coordinates and cuts off what the parent does not
            // show: (0, 0, 20, 20) in a child at (10, 5) becomes (10, 5, 20, 20), or (10, 5, 15,
            // 20) in a parent 25 wide.
            area = clipTo(Rectangle(area.getX() + child->getX(), area.getY() + child->getY(), area.getWidth(),
                                    area.getHeight()),
                          parent->getWidth(), parent->getHeight());
            if (!isEmpty(area) && parent->keepsPictureOfChildren()) {
                parent->childAreaDirty(*child, area);
                keepers.emplace_back(parent, area);
                break;
            }
            child = parent;
        }
    }
    for (const auto& [keeper, area] : keepers) {
        auto found = map.find(keeper);
        if (found == map.end())
            map.emplace(keeper, area);
        else
            found->second = unite(found->second, area);
    }
}

void RedrawManager::narrowDrawnArea(IDrawContext& context, const std::vector<Rectangle>& areas)
{
    if (!t_pass.open)
        return;
    // Set even for an empty list, which is how a root says it changed nothing. Repeated calls in
    // one pass add their areas together.
    t_pass.narrowed = true;
    for (const auto& area : areas)
        if (const Rectangle part = overlap(onSurfaceOf(context, area), t_pass.clip); !isEmpty(part))
            t_pass.areas.push_back(part);
}

std::vector<Rectangle> RedrawManager::drawDirtyRegions(DirtyMap& map)
{
    std::vector<Rectangle> drawn;
    if (map.empty())
        return drawn;
    handToPictureKeepers(map);
    std::vector<ComponentPtr> roots;
    // A copy of the keys, since collectDirtyComponents writes to the map while this list is
    // walked.
    std::vector<ComponentPtr> dirty;
    dirty.reserve(map.size());
    for (const auto& [component, rectangle] : map)
        dirty.push_back(component);
    for (const auto& component : dirty)
        collectDirtyComponents(map, component, roots);
    for (const auto& root : roots) {
        // Read only after every component has been collected, so the rectangle already includes
        // what the root's dirty descendants added.
        const Rectangle r = clipTo(map[root], root->getWidth(), root->getHeight());
        // The root may have been hidden since its request was queued.
        if (!root->isShowing())
            continue;
        auto context = root->getDrawContext();
        if (!context)
            continue;
        context->save();
        // Leaves a margin at the left and top: (10, 20, 30, 40) becomes (9, 19, 31, 41), with the
        // right and bottom edges still at 40 and 60.
        const Rectangle grown(std::floor(r.getX() - 0.5), std::floor(r.getY() - 0.5), std::ceil(r.getWidth() + 1),
                              std::ceil(r.getHeight() + 1));
        const Rectangle clip = toWholePixels(*context, grown);
        context->clip(clip);
        const Rectangle onSurface = onSurfaceOf(*context, clip);
        // A draw may start another pass on this thread, so the outer root and its pass are kept
        // here and put back afterwards.
        const AComponent* outer = t_drawingRoot;
        t_drawingRoot = root.get();
        const Pass enclosing = std::move(t_pass);
        t_pass = Pass{true, false, onSurface, {}};
        try {
            root->draw(context);
        } catch (...) {
            // Thread-local state outlives this call: left alone, isDrawingRoot would go on
            // answering true for this root after the exception.
            t_drawingRoot = outer;
            t_pass = enclosing;
            throw;
        }
        t_drawingRoot = outer;
        if (t_pass.narrowed)
            drawn.insert(drawn.end(), t_pass.areas.begin(), t_pass.areas.end());
        else if (!isEmpty(onSurface))
            drawn.push_back(onSurface);
        t_pass = enclosing;
        context->restore();
    }
    return drawn;
}

// Finds the topmost dirty ancestor of a dirty component, adds the component's visible area to that
// ancestor's rectangle and lists it once as a root, so that overlapping parents and children are
// drawn in one go. A component with no dirty ancestor is its own root.
void RedrawManager::collectDirtyComponents(DirtyMap& map, const ComponentPtr& dirty, std::vector<ComponentPtr>& roots)
{
    ComponentPtr component = dirty;
    ComponentPtr root = dirty;
    Coordinate x = component->getX();
    Coordinate y = component->getY();
    Coordinate dx = 0;
    Coordinate dy = 0;
    Coordinate rootDx = 0;
    Coordinate rootDy = 0;
    Rectangle tmp = clipTo(map[dirty], component->getWidth(), component->getHeight());
    if (isEmpty(tmp))
        return;
    for (;;) {
        ComponentPtr parent = component->getParent();
        if (!parent)
            break;
        component = parent;
        // dx and dy add up the offsets from the dirty component to the ancestor just reached;
        // rootDx and rootDy keep that sum as it stood at the root.
        dx += x;
        dy += y;
        tmp = Rectangle(tmp.getX() + x, tmp.getY() + y, tmp.getWidth(), tmp.getHeight());
        x = parent->getX();
        y = parent->getY();
        tmp = clipTo(tmp, parent->getWidth(), parent->getHeight());
        // Some ancestor clips the area away completely, so nothing of it can be seen and no root
        // is listed for it.
        if (isEmpty(tmp))
            return;
        // The walk goes on after a match: a higher dirty ancestor replaces this one, and ancestors
        // above the root still clip the area.
        if (map.count(parent) != 0) {
            root = parent;
            rootDx = dx;
            rootDy = dy;
        }
    }
    if (root != dirty) {
        // Shifts the area back from the top ancestor's coordinates to the root's. With the root
        // reached at offset 25, itself lying at x 100 in the top ancestor, dx is 125 and an area
        // at x 125 returns to 125 + 25 - 125 = 25.
        tmp = Rectangle(tmp.getX() + rootDx - dx, tmp.getY() + rootDy - dy, tmp.getWidth(), tmp.getHeight());
        map[root] = unite(map[root], tmp);
    }
    // Several dirty components can share a root, which must be drawn only once.
    if (std::find(roots.begin(), roots.end(), root) == roots.end())
        roots.push_back(root);
}

// ---- validation and immediate drawing -----------------------------------------------------------

void RedrawManager::addInvalidComponent(const ComponentPtr& component)
{
    if (!component)
        return;
    // The validate root is filed instead of the component, so many invalid components below one
    // root make a single entry. It is looked up before the lock is taken.
    auto root = component->getValidateRoot();
    if (!root)
        return;
    auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    if (std::find(m_invalidRoots.begin(), m_invalidRoots.end(), root) == m_invalidRoots.end())
        m_invalidRoots.push_back(root);
}

void RedrawManager::removeInvalidComponent(const std::shared_ptr<AContainer>& root)
{
    if (!root)
        return;
    auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    m_invalidRoots.erase(std::remove(m_invalidRoots.begin(), m_invalidRoots.end(), root), m_invalidRoots.end());
}

std::size_t RedrawManager::invalidRootCount() const
{
    auto guard = VARDUN_TIMED_LOCK(m_lock, vardun::com::kLockWaitDefault);
    return m_invalidRoots.size();
}

void RedrawManager::copyArea(const ComponentPtr&, const std::shared_ptr<IDrawContext>& context, const Rectangle& source,
                             const Point2D& destination, bool)
{
    if (context)
        context->copyAreaTo(context, source, destination);
}

// Draws straight into the given context, past the dirty map and the throttle; the buffer component
// is not used.
void RedrawManager::draw(const ComponentPtr& component, const ComponentPtr&, const std::shared_ptr<IDrawContext>& context,
                         const Rectangle& rectangle)
{
    if (!component || !context)
        return;
    context->clip(rectangle);
    component->drawToOffscreen(context, rectangle, rectangle.getFarCorner());
}

}  // namespace vardun::tavik::components
