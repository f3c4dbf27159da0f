#include "vardun/tavik/cairo/X11Surface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "vardun/tavik/cairo/CairoSurface.h"

namespace vardun::tavik {

namespace {

/// Whether the window's pixels are laid out as cairo's ARGB32 / RGB24 images on this machine.
bool matchesCairoLayout(Display* display, const X11Surface::Format& format)
{
    const auto* visual = static_cast<const Visual*>(format.visual);
    const bool serverLittleEndian = (ImageByteOrder(display) == LSBFirst);
    const bool hostLittleEndian = (std::endian::native == std::endian::little);
    return (format.depth == 24 || format.depth == 32) && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0xff00 && visual->blue_mask == 0xff && serverLittleEndian == hostLittleEndian;
}

}  // namespace

X11Surface::X11Surface(Display* display, unsigned long window, int width, int height, const Rectangle& clip)
    : X11Surface(display, window, width, height, clip, Format{nullptr, 0})
{
}

X11Surface::X11Surface(Display* display, unsigned long window, int width, int height, const Rectangle& clip,
                       const Format& format)
    : m_display(display), m_window(window), m_width(width), m_height(height), m_clip(clip), m_format(format)
{
}

X11Surface::Format X11Surface::readFormat(Display* display, unsigned long window)
{
    XWindowAttributes attributes;
    if (display == nullptr || XGetWindowAttributes(display, window, &attributes) == 0)
        return {nullptr, 0};
    return {attributes.visual, attributes.depth};
}

void X11Surface::copyFrom(const IImageSurface::Ptr& image, const std::vector<Rectangle>& areas)
{
    auto cairoImage = std::dynamic_pointer_cast<CairoSurface>(image);
    if (!cairoImage || areas.empty())
        return;
    cairo_surface_t* source = cairoImage->getCairoSurface();
    cairo_surface_flush(source);
    const int imageWidth = cairo_image_surface_get_width(source);
    const int imageHeight = cairo_image_surface_get_height(source);
    struct Pixels {
        int x0, y0, x1, y1;
    };
    std::vector<Pixels> parts;
    for (const auto& area : areas) {
        const int x0 = std::max(0, static_cast<int>(std::floor(area.getX())));
        const int y0 = std::max(0, static_cast<int>(std::floor(area.getY())));
        const int x1 = std::min({imageWidth, m_width, static_cast<int>(std::ceil(area.getFarCorner().x))});
        const int y1 = std::min({imageHeight, m_height, static_cast<int>(std::ceil(area.getFarCorner().y))});
        if (x1 > x0 && y1 > y0)
            parts.push_back({x0, y0, x1, y1});
    }
    if (parts.empty())
        return;

    const Format format = m_format.visual != nullptr ? m_format : readFormat(m_display, m_window);
    if (format.visual == nullptr)
        return;
    if (matchesCairoLayout(m_display, format)) {
        // Straight to the server: no cairo state is kept for our display connection.
        XImage ximage{};
        ximage.width = imageWidth;
        ximage.height = imageHeight;
        ximage.format = ZPixmap;
        ximage.data = reinterpret_cast<char*>(cairo_image_surface_get_data(source));
        ximage.byte_order = ImageByteOrder(m_display);
        ximage.bitmap_unit = 32;
        ximage.bitmap_bit_order = ximage.byte_order;
        ximage.bitmap_pad = 32;
        ximage.depth = format.depth;
        ximage.bytes_per_line = cairo_image_surface_get_stride(source);
        ximage.bits_per_pixel = 32;
        ximage.red_mask = static_cast<Visual*>(format.visual)->red_mask;
        ximage.green_mask = static_cast<Visual*>(format.visual)->green_mask;
        ximage.blue_mask = static_cast<Visual*>(format.visual)->blue_mask;
        if (XInitImage(&ximage) != 0) {
            GC gc = XCreateGC(m_display, m_window, 0, nullptr);
            for (const auto& p : parts)
                XPutImage(m_display, m_window, gc, &ximage, p.x0, p.y0, p.x0, p.y0, unsigned(p.x1 - p.x0),
                          unsigned(p.y1 - p.y0));
            XFreeGC(m_display, gc);
            return;
        }
    }
    cairo_surface_t* target = cairo_xlib_surface_create(m_display, m_window, static_cast<Visual*>(format.visual), m_width, m_height);
    cairo_t* cr = cairo_create(target);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    for (const auto& p : parts)
        cairo_rectangle(cr, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

}  // namespace vardun::tavik
