/*
 * Makes recording surfaces, with or without bounds, and measures what was drawn on them.
 */
#include "vardun/tavik/cairo/CairoRecordingSurface.h"

#include <cairo.h>

namespace vardun::tavik {

Rectangle CairoRecordingSurface::getSize()
{
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
    cairo_recording_surface_ink_extents(getCairoSurface(), &x, &y, &width, &height);
    return Rectangle(x, y, width, height);
}

CairoRecordingSurface::Ptr createCairoRecordingSurface()
{
    // Null extents leave the recording unbounded.
    return std::make_shared<CairoRecordingSurface>(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
}

CairoRecordingSurface::Ptr createCairoRecordingSurface(std::int32_t width, std::int32_t height)
{
    // The extents limit the recording, not what getSize reports: a 10 by 10 square filled at (5,
    // 5) gives (5, 5, 10, 10).
    const cairo_rectangle_t extents{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    return std::make_shared<CairoRecordingSurface>(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
}

}  // namespace vardun::tavik
