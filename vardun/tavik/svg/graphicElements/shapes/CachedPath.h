#pragma once
// A path copied from a draw context and replayed with one append, for outlines that are costly to
// build. The copy is immutable, so element copies may share it.

#include "vardun/tavik/drawing/IDrawContext.h"

namespace vardun::tavik::svg::graphicElements {

class CachedPath {
public:
    /// Appends the cached path to the context's current path; nothing when none is cached.
    void appendCachedPath(const IDrawContext::Ptr& context) const
    {
        if (cachedPath)
            context->appendPath(cachedPath);
    }
    /// Caches a copy of the context's current path.
    void cacheCurrentPath(const IDrawContext::Ptr& context) { cachedPath = context->copyPath(); }

    tavik::Path::Ptr cachedPath;
};

}  // namespace vardun::tavik::svg::graphicElements
