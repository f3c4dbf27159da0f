/*
 * Reads pixels from the X server into cairo images and can repeat a read until the picture stops
 * changing. Both kinds of single read, of the window itself and of the root window where it lies,
 * end in readPixels, which converts the server's pixels by their colour masks. The settled
 * variants wrap one of those reads in a lambda and hand it to settle, which compares successive
 * results with sameImage. The geometry is asked for anew on each read, so a window that moves or
 * grows between reads is followed. An empty pointer stands for a failed read.
 */
#include "tools/capture/WindowCapture.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace capture {

namespace {

// Counts the zero bits below the lowest set bit of `mask`: 0xff0000 gives 16, 0xff gives 0. A zero
// mask has no set bit to stop at, so the loop tests for it and the result is 0.
int sizeOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

/// The pixels of `drawable`'s rectangle as an RGB24 image; empty when the server gives none.
vardun::tavik::CairoImageSurface::Ptr readPixels(_XDisplay* display, unsigned long drawable, int x, int y, int width,
                                                 int height)
{
    // Both sizes are cast to unsigned for XGetImage, where a negative one would turn into a huge
    // one.
    if (width <= 0 || height <= 0)
        return {};
    XImage* image = XGetImage(display, drawable, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    auto surface = vardun::tavik::createCairoImageSurface(width, height);
    cairo_surface_t* target = surface->getCairoSurface();
    // Cairo wants a flush before its pixel memory is touched directly, and
    // cairo_surface_mark_dirty after the writes.
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const int redShift = sizeOf(image->red_mask);
    const int greenShift = sizeOf(image->green_mask);
    const int blueShift = sizeOf(image->blue_mask);
    // Scales a channel of any depth to 0..255. With mask 0xf800 the shift is 11 and the maximum
    // 31, so a field of 16 becomes 16 * 255 / 31 = 131 and a full 31 becomes 255.
    const auto channel = [](unsigned long pixel, unsigned long mask, int shift) -> std::uint32_t {
        const unsigned long maximum = mask >> shift;
        // An empty mask would otherwise divide by zero below.
        if (maximum == 0)
            return 0;
        return std::uint32_t(((pixel & mask) >> shift) * 255 / maximum);
    };
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            // The top byte is constant, so it cannot make two reads differ in sameImage. Cairo's
            // 32-bit pixels are in native byte order, hence the copy of the whole word.
            const std::uint32_t argb = 0xff000000u | channel(pixel, image->red_mask, redShift) << 16 |
                                       channel(pixel, image->green_mask, greenShift) << 8 |
                                       channel(pixel, image->blue_mask, blueShift);
            std::memcpy(data + row * stride + column * 4, &argb, 4);
        }
    }
    cairo_surface_mark_dirty(target);
    XDestroyImage(image);
    return surface;
}

// Pumps before each read and stops at the first two successive reads that match: A, B, B settles
// on the third. The deadline is tested only between rounds, so a slow pump or read can overrun it;
// with `seconds` at 0 nothing is read and the result is empty.
vardun::tavik::CairoImageSurface::Ptr settle(const std::function<vardun::tavik::CairoImageSurface::Ptr()>& read,
                                             const std::function<void()>& pump, bool& settled, int seconds)
{
    settled = false;
    vardun::tavik::CairoImageSurface::Ptr last;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pump();
        auto now = read();
        if (now && last && sameImage(now, last)) {
            settled = true;
            return now;
        }
        // A failed read is kept too, so A, failure, A does not count as settled.
        last = now;
    }
    return last;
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
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {};
    return readPixels(display, window, 0, 0, attributes.width, attributes.height);
}

// A 100x50 window at (-20, 10) on a 1920x1080 screen gives left 0, top 10, right 80, bottom 60, so
// {0, 10, 80, 50}.
std::optional<ScreenArea> screenArea(_XDisplay* display, unsigned long window)
{
    if (display == nullptr || window == 0)
        return std::nullopt;
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, root, &screen) == 0 || XGetWindowAttributes(display, window, &attributes) == 0)
        return std::nullopt;
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // The position in the attributes is relative to the parent, which may be a window manager's
    // frame, so the window's own corner is translated to the root instead.
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return std::nullopt;
    // XGetImage refuses a rectangle that reaches past the root window, so captureScreenArea
    // depends on this cut.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screen.width);
    const int bottom = std::min(y + attributes.height, screen.height);
    if (right <= left || bottom <= top)
        return std::nullopt;
    return ScreenArea{left, top, right - left, bottom - top};
}

vardun::tavik::CairoImageSurface::Ptr captureScreenArea(_XDisplay* display, unsigned long window)
{
    const auto area = screenArea(display, window);
    if (!area)
        return {};
    return readPixels(display, DefaultRootWindow(display), area->x, area->y, area->width, area->height);
}

// Neither pointer may be empty; settle tests both first. The sizes are compared before the bytes
// so that memcmp runs only on images of equal size, and its length comes from the first image's
// stride, so both need the same pixel format.
bool sameImage(const vardun::tavik::CairoImageSurface::Ptr& a, const vardun::tavik::CairoImageSurface::Ptr& b)
{
    cairo_surface_t* x = a->getCairoSurface();
    cairo_surface_t* y = b->getCairoSurface();
    const int h = cairo_image_surface_get_height(x);
    return h == cairo_image_surface_get_height(y) &&
           cairo_image_surface_get_width(x) == cairo_image_surface_get_width(y) &&
           std::memcmp(cairo_image_surface_get_data(x), cairo_image_surface_get_data(y),
                       std::size_t(cairo_image_surface_get_stride(x)) * h) == 0;
}

vardun::tavik::CairoImageSurface::Ptr settledCapture(_XDisplay* display, unsigned long window,
                                                     const std::function<void()>& pump, bool& settled, int seconds)
{
    // Capturing by reference is sound because settle has finished with the lambda when it returns.
    return settle([&] { return captureWindow(display, window); }, pump, settled, seconds);
}

vardun::tavik::CairoImageSurface::Ptr settledScreenCapture(_XDisplay* display, unsigned long window,
                                                           const std::function<void()>& pump, bool& settled,
                                                           int seconds)
{
    return settle([&] { return captureScreenArea(display, window); }, pump, settled, seconds);
}

}  // namespace capture
