/*
 * Ties a cairo surface handle's lifetime to one object, from status check to release.
 */
#include "vardun/tavik/cairo/CairoSurface.h"

#include "vardun/com/exceptions/SourceName.h"

#include <cairo.h>

namespace vardun::tavik {

CairoSurface::CairoSurface(cairo_surface_t* surface) : m_surface(surface)
{
    const cairo_status_t status = cairo_surface_status(surface);
    // A constructor that throws gets no destructor call, so the handle must be released here.
    if (status != CAIRO_STATUS_SUCCESS) {
        // Error surfaces are cairo's static "nil" objects; destroying them is harmless.
        cairo_surface_destroy(surface);
        m_surface = nullptr;
        VARDUN_THROW(SurfaceCreationFailed, cairo_status_to_string(status));
    }
}

CairoSurface::~CairoSurface()
{
    if (m_surface == nullptr)
        return;
    cairo_surface_flush(m_surface);
    // Finishing cuts off the surface even if a pattern still holds a reference to it.
    cairo_surface_finish(m_surface);
    cairo_surface_destroy(m_surface);
}

}  // namespace vardun::tavik
