#pragma once
// How the basic button and label delegates draw their content: an optional icon as high as the
// font's ascent, followed by the text, in one row inside the bounds, centred on request.

#include <string>

#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/drawing/ISurface.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::genFormatter {

/// Draws `icon` (may be empty) and `text` with the context's font and fill.
void drawIconAndText(const IDrawContext::Ptr& context, const ISurface::Ptr& icon, const std::string& text,
                     const Rectangle& bounds, bool centerHorizontally, bool centerVertically);

/// Draws `icon` scaled into `target`; nothing for an empty icon or one without pixels.
void drawIcon(const IDrawContext::Ptr& context, const ISurface::Ptr& icon, const Rectangle& target);

}  // namespace vardun::tavik::genFormatter
