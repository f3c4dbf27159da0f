#pragma once
// The redraw manager of one window. Components ask it for redraws of rectangles instead of drawing;
// it keeps one dirty rectangle per component and, when the window paints, merges the rectangles of
// components into those of their dirty ancestors and draws each remaining root once, clipped. A
// container that keeps a picture of its children (AContainer::keepsPictureOfChildren) hears first of
// every dirty area inside it and is drawn over that area itself. It
// throttles the native repaint requests of its window to one per 33 ms of the redraw clock; a
// request that comes sooner is parked and served by the timed updater (RefreshWindow), unless a
// paint in between drew what it asked for.
//
// Ownership: a manager lives in the registry until its window's close event; the registry holds the
// window weakly, so a closed editor's windows go at once. Dirty components are held strongly until
// drawn. Threads: addDirtyRegion, getDirtyRegion and markCompletelyClean from any thread (under the
// manager's lock; the native invalidation only flags work for the window thread); drawing on the
// window thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "vardun/tavik/components/windows/IRedrawManager.h"

namespace vardun::tavik::components {

class Window;

class RedrawManager : public IRedrawManager {
public:
    using Ptr = std::shared_ptr<RedrawManager>;
    using ComponentPtr = std::shared_ptr<AComponent>;

    /// Milliseconds between two native repaint requests of one window.
    static constexpr std::int64_t kThrottleMs = 33;

    /// The manager of the nearest window at or above `component`; made and filed on first use; empty
    /// outside any window. Any thread.
    static Ptr currentManager(const ComponentPtr& component);
    /// Makes currentManager the lookup behind IRedrawManager (done at start-up; tests that replaced
    /// the lookup call it again).
    static void installResolver();
    /// The redraw clock in whole milliseconds; started by the first window request.
    static std::int64_t clockMilliseconds();

    void addDirtyRegion(const ComponentPtr& component, const Rectangle& rectangle) override;
    /// The component's dirty rectangle, (0, 0, 0, 0) when it is clean.
    Rectangle getDirtyRegion(const ComponentPtr& component);
    void markCompletelyClean(const ComponentPtr& component);
    /// Draws every dirty region; requests made meanwhile go to a later pass. Answers where it may
    /// have changed the pixels of the surface it drew on (the window's): each root's clip, or the
    /// areas the root named (narrowDrawnArea); a root drawn through more than a translation counts
    /// with its surface's whole size. Window thread.
    std::vector<Rectangle> drawDirtyRegions();
    /// Called by a root while the manager draws it (isDrawingRoot): of the clip it was given, it
    /// changed only `areas` (the context's coordinates, as it draws with `context` now). Nothing
    /// outside a root's pass. Window thread.
    static void narrowDrawnArea(IDrawContext& context, const std::vector<Rectangle>& areas);
    void addInvalidComponent(const ComponentPtr& component) override;
    void removeInvalidComponent(const std::shared_ptr<AContainer>& root) override;
    std::size_t invalidRootCount() const;
    /// Copies `source` of the context's surface to `destination` in the same context.
    void copyArea(const ComponentPtr& component, const std::shared_ptr<IDrawContext>& context, const Rectangle& source,
                  const Point2D& destination, bool flag);
    void draw(const ComponentPtr& component, const ComponentPtr& bufferComponent,
              const std::shared_ptr<IDrawContext>& context, const Rectangle& rectangle) override;

    /// Whether `component` is the root that a manager is drawing a dirty area of right now (on this
    /// thread); false during a window's full draw and outside drawDirtyRegions. Window thread.
    static bool isDrawingRoot(const AComponent& component);

    /// The parked request of `window`, if its throttle time is over: asks the window to repaint and
    /// answers true; false while the 33 ms are not over. True without asking when nothing is dirty
    /// any more (a paint meanwhile drew it all). Timer (window) thread.
    bool refreshParked(Window& window);

private:
    using DirtyMap = std::unordered_map<ComponentPtr, Rectangle>;

    bool extendDirtyRegion(const ComponentPtr& component, const Rectangle& rectangle);
    void requestWindowRedraw(const std::shared_ptr<Window>& window, const Rectangle& rectangle);
    static std::vector<Rectangle> drawDirtyRegions(DirtyMap& map);
    /// Hands each dirty area to the nearest ancestor that keeps a picture of its children and makes
    /// that ancestor dirty over it.
    static void handToPictureKeepers(DirtyMap& map);
    static void collectDirtyComponents(DirtyMap& map, const ComponentPtr& dirty, std::vector<ComponentPtr>& roots);

    // Guards the dirty map, the invalid roots and the throttle state; any thread that asks for a
    // redraw takes it, the window thread only to take the map out. Recursive: addDirtyRegion holds it
    // while extendDirtyRegion takes it again.
    mutable std::recursive_timed_mutex m_lock;
    DirtyMap m_dirty;
    std::vector<std::shared_ptr<AContainer>> m_invalidRoots;
    std::int64_t m_timestamp = 0;
    Rectangle m_parkedBounds{0, 0, 0, 0};
};

/// The functor of the redraw manager's timed updater: true when the window is gone or repainted.
struct RefreshWindow {
    bool operator()(const std::weak_ptr<Window>& window) const;
};

}  // namespace vardun::tavik::components
