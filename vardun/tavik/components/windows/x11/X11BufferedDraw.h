#pragma once
// The double buffer of a native window: the root pane draws into an off-screen image of the window's
// size, and each paint copies the area to be painted from the image onto the window. The whole tree
// is drawn only after an attach (first open, every size change) or after a failed draw; other paints
// let the redraw manager draw just the dirty regions. Window thread only.

#include <cstddef>
#include <memory>
#include <vector>

#include "vardun/tavik/drawing/IImageSurface.h"
#include "vardun/tavik/drawing/ISurface.h"

namespace vardun::tavik::components {

class RootPane;

class X11BufferedDraw {
public:
    /// Makes an image of the root's size (truncated to whole pixels) and the root pane's surface.
    void attachRoot(const std::shared_ptr<RootPane>& root);
    /// Forgets the root; the image stays.
    void releaseRoot() { m_root.reset(); }
    /// Brings the image up to date: the whole root when a full draw is pending, then the dirty regions.
    /// A failure is logged and leaves a full draw pending, so the next paint redraws everything.
    /// Answers where it changed the image's pixels (none; all of them after a full draw or a failure).
    std::vector<Rectangle> update();
    /// Updates the image and copies onto the surface what changed in it and the surface's clip
    /// rectangle (what the server asked for; none when unset or empty), in at most kCopiedAreas parts.
    void draw(const ISurface::Ptr& windowSurface);

    static constexpr std::size_t kCopiedAreas = 16;

    IImageSurface::Ptr getBuffer() const { return m_buffer; }
    bool isFullDrawPending() const noexcept { return m_fullDrawPending; }

private:
    std::shared_ptr<RootPane> m_root;
    bool m_fullDrawPending = true;
    IImageSurface::Ptr m_buffer;
};

}  // namespace vardun::tavik::components
