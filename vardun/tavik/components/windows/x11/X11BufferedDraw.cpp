/*
 * Drawing goes through two stages here: update() paints the root pane into an off-screen image
 * under the root's tree lock, and draw() copies the resulting areas to a window surface.
 * attachRoot() has to come first, because it supplies both the image and the root. The rectangles
 * update() returns link the stages, and draw() joins them with the surface's clip.
 */
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

#include <cstdio>
#include <exception>

#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/cairo/X11Surface.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/geometry/DirtyAreas.h"

namespace vardun::tavik::components {

void X11BufferedDraw::attachRoot(const std::shared_ptr<RootPane>& root)
{
    const Rectangle bounds = root->getBounds();
    const auto width = static_cast<std::int32_t>(bounds.getWidth());
    const auto height = static_cast<std::int32_t>(bounds.getHeight());
    // Each side is at least one pixel: bounds of 640.7 by 0 give a 640 by 1 image.
    m_buffer = getTavikFactory()->createImageSurface(width < 1 ? 1 : width, height < 1 ? 1 : height);
    root->setSurface(m_buffer);
    m_root = root;
    m_fullDrawPending = true;
}

std::vector<Rectangle> X11BufferedDraw::update()
{
    std::vector<Rectangle> drawn;
    // After releaseRoot() nothing is drawn, yet draw() can still copy exposed areas from the image
    // that was kept.
    if (!m_root)
        return drawn;
    const auto everything = [this, &drawn] {
        drawn.clear();
        if (m_buffer)
            drawn.push_back(m_buffer->getSize());
    };
    try {
        auto guard = VARDUN_TIMED_LOCK(m_root->getTreeLock(), vardun::com::kLockWaitDefault);
        auto manager = RedrawManager::currentManager(m_root);
        const bool full = m_fullDrawPending;
        if (full) {
            // Cleared before drawing, so an attachRoot() made during the draw leaves its own
            // request standing.
            m_fullDrawPending = false;
            m_root->draw(m_root->getDrawContext());
            if (manager)
                manager->markCompletelyClean(m_root);
        }
        if (manager)
            drawn = manager->drawDirtyRegions();
        // Must follow drawDirtyRegions(), whose result overwrites the list; the whole image then
        // replaces the partial areas.
        if (full)
            everything();
    } catch (const std::exception& e) {
        // A component that fails to draw must not end the host; the next paint tries everything again.
        m_fullDrawPending = true;
        std::fprintf(stderr, "drawing a window failed: %s\n", e.what());
        everything();
    } catch (...) {
        m_fullDrawPending = true;
        std::fprintf(stderr, "drawing a window failed: unknown exception\n");
        everything();
    }
    return drawn;
}

void X11BufferedDraw::draw(const ISurface::Ptr& windowSurface)
{
    // Runs before the surface check, so the image is brought up to date even without a window
    // surface.
    const std::vector<Rectangle> drawn = update();
    if (!m_buffer || !windowSurface)
        return;
    // What the server asks for (exposed) and what changed in the image since the last copy, each
    // copied apart unless their box adds little.
    DirtyAreas areas(kCopiedAreas);
    const Rectangle asked = windowSurface->getClipRect();
    if (asked.isSet())
        areas.add(asked);
    for (const auto& area : drawn)
        areas.add(area);
    if (areas.empty())
        return;
    if (auto window = std::dynamic_pointer_cast<X11Surface>(windowSurface)) {
        window->copyFrom(m_buffer, areas.areas());
        return;
    }
    auto* factory = getTavikFactory();
    auto windowContext = factory->createContext(windowSurface);
    auto bufferContext = factory->createContext(m_buffer);
    if (!windowContext || !bufferContext)
        return;
    // Image and window share coordinates: an area at (10, 20) lands at (10, 20).
    for (const auto& area : areas.areas())
        bufferContext->copyAreaTo(windowContext, area, area.getOrigin());
}

}  // namespace vardun::tavik::components
