#include "tools/capture/WindowCapture.h"

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace capture {

namespace {

int sizeOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

unsigned long nativeWindowId(const vardun::tavik::components::Window::Ptr& window)
{
    return reinterpret_cast<unsigned long>(window->getWindowImpl()->getNativeHandle());
}

vardun::tavik::CairoImageSurface::Ptr captureWindow(_XDisplay* display, unsigned long window)
{
    if (display == nullptr || window == 0)
        return {};
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return {};
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                              ZPixmap);
    if (image == nullptr)
        return {};
    auto surface = vardun::tavik::createCairoImageSurface(attributes.width, attributes.height);
    cairo_surface_t* target = surface->getCairoSurface();
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const int redShift = sizeOf(image->red_mask);
    const int greenShift = sizeOf(image->green_mask);
    const int blueShift = sizeOf(image->blue_mask);
    const auto channel = [](unsigned long pixel, unsigned long mask, int shift) -> std::uint32_t {
        const unsigned long maximum = mask >> shift;
        if (maximum == 0)
            return 0;
        return std::uint32_t(((pixel & mask) >> shift) * 255 / maximum);
    };
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const std::uint32_t argb = 0xff000000u | channel(pixel, image->red_mask, redShift) << 16 |
                                       channel(pixel, image->green_mask, greenShift) << 8 |
                                       channel(pixel, image->blue_mask, blueShift);
            std::memcpy(data + y * stride + x * 4, &argb, 4);
        }
    }
    cairo_surface_mark_dirty(target);
    XDestroyImage(image);
    return surface;
}

bool sameImage(const vardun::tavik::CairoImageSurface::Ptr& a, const vardun::tavik::CairoImageSurface::Ptr& b)
{
    cairo_surface_t* x = a->getCairoSurface();
    cairo_surface_t* y = b->getCairoSurface();
    const int h = cairo_image_surface_get_height(x);
    return h == cairo_image_surface_get_height(y) &&
           std::memcmp(cairo_image_surface_get_data(x), cairo_image_surface_get_data(y),
                       std::size_t(cairo_image_surface_get_stride(x)) * h) == 0;
}

vardun::tavik::CairoImageSurface::Ptr settledCapture(_XDisplay* display, unsigned long window,
                                                     const std::function<void()>& pump, bool& settled, int seconds)
{
    settled = false;
    vardun::tavik::CairoImageSurface::Ptr last;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pump();
        auto now = captureWindow(display, window);
        if (now && last && sameImage(now, last)) {
            settled = true;
            return now;
        }
        last = now;
    }
    return last;
}

}  // namespace capture
