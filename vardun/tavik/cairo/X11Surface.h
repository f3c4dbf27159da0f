#pragma once
// The drawing surface of one paint of a native window: the X11 window with the area the paint must
// cover as its clip rectangle. It receives the window's off-screen image with copyFrom, which puts
// the pixels straight to the server when the window's visual stores them as cairo does (24 or
// 32 bits, 8 bits per colour), else draws through cairo's xlib surface. Made for each paint and
// dropped after it. Window thread only.

#include <vector>

#include "vardun/tavik/drawing/IImageSurface.h"
#include "vardun/tavik/drawing/ISurface.h"

typedef struct _XDisplay Display;

namespace vardun::tavik {

class X11Surface : public virtual ISurface {
public:
    using Ptr = std::shared_ptr<X11Surface>;

    /// How the window stores its pixels. A window's visual and depth never change, so its owner reads
    /// them once; a surface made without them asks the server at each copy.
    struct Format {
        void* visual;  // the Xlib Visual
        int depth;
    };

    /// A surface over `window` of `width` x `height` pixels; `clip` is the area to paint.
    X11Surface(Display* display, unsigned long window, int width, int height, const Rectangle& clip);
    X11Surface(Display* display, unsigned long window, int width, int height, const Rectangle& clip,
               const Format& format);
    /// The window's format, asked of the server (one round trip); no visual when it could not be read.
    static Format readFormat(Display* display, unsigned long window);

    /// (0, 0, width, height) of the window's client area.
    Rectangle getSize() override { return Rectangle(0, 0, m_width, m_height); }
    /// The area the paint must cover.
    Rectangle getClipRect() override { return m_clip; }
    void setHint(int) override {}

    /// Copies each of `areas` of `image` (a cairo image) to the same place in the window.
    void copyFrom(const IImageSurface::Ptr& image, const std::vector<Rectangle>& areas);

private:
    Display* m_display;
    unsigned long m_window;
    int m_width;
    int m_height;
    Rectangle m_clip;
    Format m_format{nullptr, 0};
};

}  // namespace vardun::tavik
