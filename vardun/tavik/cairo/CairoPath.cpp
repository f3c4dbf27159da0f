/*
 * Frees the held path; cairo_path_destroy accepts a null one too.
 */
#include "vardun/tavik/cairo/CairoPath.h"

#include <cairo.h>

namespace vardun::tavik {

CairoPath::~CairoPath()
{
    cairo_path_destroy(m_path);
}

}  // namespace vardun::tavik
