#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

#include <cstdio>
#include <exception>

#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/cairo/X11Surface.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace vardun::tavik::components {

void X11BufferedDraw::attachRoot(const std::shared_ptr<RootPane>& root)
{
    const Rectangle bounds = root->getBounds();
    const auto width = static_cast<std::int32_t>(bounds.getWidth());
    const auto height = static_cast<std::int32_t>(bounds.getHeight());
    m_buffer = getTavikFactory()->createImageSurface(width < 1 ? 1 : width, height < 1 ? 1 : height);
    root->setSurface(m_buffer);
    m_root = root;
    m_fullDrawPending = true;
}

void X11BufferedDraw::update()
{
    if (!m_root)
        return;
    try {
        auto guard = VARDUN_TIMED_LOCK(m_root->getTreeLock(), vardun::com::kLockWaitDefault);
        auto manager = RedrawManager::currentManager(m_root);
        if (m_fullDrawPending) {
            m_fullDrawPending = false;
            m_root->draw(m_root->getDrawContext());
            if (manager)
                manager->markCompletelyClean(m_root);
        }
        if (manager)
            manager->drawDirtyRegions();
    } catch (const std::exception& e) {
        // A component that fails to draw must not end the host; the next paint tries everything again.
        m_fullDrawPending = true;
        std::fprintf(stderr, "drawing a window failed: %s\n", e.what());
    } catch (...) {
        m_fullDrawPending = true;
        std::fprintf(stderr, "drawing a window failed: unknown exception\n");
    }
}

void X11BufferedDraw::draw(const ISurface::Ptr& windowSurface)
{
    update();
    if (!m_buffer || !windowSurface)
        return;
    const Rectangle area = windowSurface->getClipRect();
    if (auto window = std::dynamic_pointer_cast<X11Surface>(windowSurface)) {
        window->copyFrom(m_buffer, area);
        return;
    }
    auto* factory = getTavikFactory();
    auto windowContext = factory->createContext(windowSurface);
    auto bufferContext = factory->createContext(m_buffer);
    if (!windowContext || !bufferContext)
        return;
    bufferContext->copyAreaTo(windowContext, area, area.getOrigin());
}

}  // namespace vardun::tavik::components
