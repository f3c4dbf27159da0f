/*
 * Builds the cairo pattern straight from the surface's handle, so the surface must not be null.
 */
#include "vardun/tavik/cairo/CairoSurfacePattern.h"

#include <cairo.h>

namespace vardun::tavik {

CairoSurfacePattern::CairoSurfacePattern(const CairoSurface::Ptr& surface)
    : CairoPatternBase(cairo_pattern_create_for_surface(surface->getCairoSurface())), m_surface(surface)
{
}

}  // namespace vardun::tavik
