#pragma once
// A surface of pixels that can be written out as PNG.

#include "vardun/tavik/drawing/ISurface.h"

#include <string>

namespace vardun::tavik {

class IImageSurface : public virtual ISurface {
public:
    using Ptr = std::shared_ptr<IImageSurface>;

    virtual void writeToPng(const std::string& path) = 0;
    /// Makes every pixel that `area` (pixel coordinates) touches fully transparent.
    virtual void clear(const Rectangle& area) = 0;

protected:
    ~IImageSurface() = default;
};

}  // namespace vardun::tavik
