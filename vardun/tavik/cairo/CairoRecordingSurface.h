#pragma once
// A cairo recording surface (colour and alpha); its size is the ink extents of what was recorded.

#include "vardun/tavik/cairo/CairoSurface.h"
#include "vardun/tavik/drawing/IRecordingSurface.h"

#include <cstdint>
#include <memory>

namespace vardun::tavik {

/// A recording surface with colour and alpha content; its size is the ink extents of the recording.
class CairoRecordingSurface : public CairoSurface, public IRecordingSurface {
public:
    using Ptr = std::shared_ptr<CairoRecordingSurface>;

    explicit CairoRecordingSurface(cairo_surface_t* surface) : CairoSurface(surface) {}

    /// The ink extents; (0, 0, 0, 0) for an empty recording.
    Rectangle getSize() override;
    Rectangle getClipRect() override { return getSize(); }
    void setHint(int) override {}
};

CairoRecordingSurface::Ptr createCairoRecordingSurface();
CairoRecordingSurface::Ptr createCairoRecordingSurface(std::int32_t width, std::int32_t height);

}  // namespace vardun::tavik
