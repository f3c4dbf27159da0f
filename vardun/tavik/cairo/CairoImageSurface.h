#pragma once
// A cairo image surface of 32-bit ARGB pixels, and the functions that make one.

#include "vardun/tavik/cairo/CairoSurface.h"
#include "vardun/tavik/drawing/IImageSurface.h"

#include <cstdint>
#include <memory>

namespace vardun::com {
class IDataHandler;
}

namespace vardun::tavik {

/// A surface of 32-bit ARGB pixels.
class CairoImageSurface : public CairoSurface, public IImageSurface {
public:
    using Ptr = std::shared_ptr<CairoImageSurface>;

    explicit CairoImageSurface(cairo_surface_t* surface) : CairoSurface(surface) {}

    /// Origin (0, 0) and the image's width and height.
    Rectangle getSize() override;
    Rectangle getClipRect() override { return getSize(); }
    void setHint(int) override {}
    /// Raises std::runtime_error with cairo's text when the file cannot be written.
    void writeToPng(const std::string& path) override;
    void clear(const Rectangle& area) override;
};

/// A new ARGB image surface; raises SurfaceCreationFailed for a size cairo refuses.
CairoImageSurface::Ptr createCairoImageSurface(std::int32_t width, std::int32_t height);
/// An image decoded from the PNG data of the handler's stream; empty for an empty handler pointer.
/// Data that is no readable PNG raises SurfaceCreationFailed.
CairoImageSurface::Ptr createCairoImageSurfaceFromPng(const std::shared_ptr<vardun::com::IDataHandler>& data);

}  // namespace vardun::tavik
