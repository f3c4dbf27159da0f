#pragma once
// The drawing surface of one paint of a native window: a cairo surface over the X11 window, with the
// area the paint must cover as its clip rectangle. Made for each paint and dropped after it (its
// destruction flushes the drawing to the server). Window thread only.

#include "vardun/tavik/CairoSurface.h"

typedef struct _XDisplay Display;

namespace vardun::tavik {

class X11Surface : public CairoSurface {
public:
    using Ptr = std::shared_ptr<X11Surface>;

    /// A surface over `window` of `width` x `height` pixels; `clip` is the area to paint.
    X11Surface(Display* display, unsigned long window, int width, int height, const Rectangle& clip);

    /// (0, 0, width, height) of the window's client area.
    Rectangle getSize() override { return Rectangle(0, 0, m_width, m_height); }
    /// The area the paint must cover.
    Rectangle getClipRect() override { return m_clip; }

private:
    int m_width;
    int m_height;
    Rectangle m_clip;
};

}  // namespace vardun::tavik
