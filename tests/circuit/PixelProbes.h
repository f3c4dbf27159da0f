#pragma once
// Pixel probes of the circuit view's screenshots: a pixel's colour, colour closeness, and where the
// logo's plate lies on a row and a column.

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace corvane::test {

struct Pixel {
    int r, g, b;
};

/// The colour at (x, y) of an ARGB image surface.
inline Pixel pixelAt(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    std::uint32_t argb = 0;
    std::memcpy(&argb, row + 4 * x, 4);
    return {int(argb >> 16 & 0xff), int(argb >> 8 & 0xff), int(argb & 0xff)};
}

inline bool near(const Pixel& a, const Pixel& b, int tolerance = 3)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

/// The first and last index along a line of `count` pixels whose colour is near `colour`; -1 when none.
template <class At>
void extent(int count, At at, const Pixel& colour, int& first, int& last, int tolerance = 6)
{
    first = last = -1;
    for (int i = 0; i < count; ++i)
        if (near(at(i), colour, tolerance)) {
            if (first < 0)
                first = i;
            last = i;
        }
}

/// Where the logo's plate (the colour of the logo image's left edge at mid height, as drawn over the
/// background) lies in `shot`, searched along the row `y` and then along the column four pixels
/// inside its left end.
struct PlateBounds {
    int left = -1, right = -1, top = -1, bottom = -1;
    double centreX() const { return (left + right + 1) / 2.0; }
    double centreY() const { return (top + bottom + 1) / 2.0; }
};

/// `top` laid over `bottom` at `alpha`.
inline Pixel blend(const Pixel& top, const Pixel& bottom, double alpha)
{
    const auto mix = [alpha](int a, int b) { return int(a * alpha + b * (1 - alpha) + 0.5); };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
}

/// The plate of the logo as the view draws it: at `opacity` over the `background` colour. A faint
/// plate differs little from the background, so its colour is matched closely.
inline PlateBounds findPlate(cairo_surface_t* shot, cairo_surface_t* logo, int y, double opacity,
                             const Pixel& background)
{
    const Pixel plate = blend(pixelAt(logo, 4, cairo_image_surface_get_height(logo) / 2), background, opacity);
    const int tolerance = opacity < 1 ? 2 : 6;
    PlateBounds bounds;
    extent(cairo_image_surface_get_width(shot), [&](int x) { return pixelAt(shot, x, y); }, plate, bounds.left,
           bounds.right, tolerance);
    if (bounds.left >= 0)
        extent(cairo_image_surface_get_height(shot), [&](int row) { return pixelAt(shot, bounds.left + 4, row); },
               plate, bounds.top, bounds.bottom, tolerance);
    return bounds;
}

}  // namespace corvane::test
