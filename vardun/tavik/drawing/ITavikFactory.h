#pragma once
// The drawing factory: where the program obtains draw contexts, surfaces and paints without naming
// the drawing backend. Results are shared pointers owning new objects; an empty pointer means none.
// Window thread only. The process-wide instance is getTavikFactory().

#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/drawing/IImageSurface.h"
#include "vardun/tavik/drawing/ILinearPattern.h"
#include "vardun/tavik/drawing/IRadialPattern.h"
#include "vardun/tavik/drawing/IRecordingSurface.h"
#include "vardun/tavik/drawing/ISolidPattern.h"
#include "vardun/tavik/drawing/ISurfacePattern.h"

#include <cstdint>
#include <string>

namespace vardun::com {
class IDataHandler;
}

namespace vardun::tavik {

class ITavikFactory {
public:
    /// "using cairo " and the cairo version the program is built with ("using cairo 1.16.0").
    virtual std::string getVersionString() = 0;
    /// A context on a new unbounded recording surface.
    virtual IDrawContext::Ptr createContext() = 0;
    /// A context on the surface; empty for an empty surface or one that is not a cairo surface.
    virtual IDrawContext::Ptr createContext(const ISurface::Ptr& surface) = 0;
    /// An image read from the handler's PNG stream; empty for an empty handler. Data that is no
    /// readable PNG raises CairoSurface::SurfaceCreationFailed.
    virtual IImageSurface::Ptr createImageSurface(const std::shared_ptr<vardun::com::IDataHandler>& data) = 0;
    /// A new ARGB image; a size cairo refuses raises CairoSurface::SurfaceCreationFailed.
    virtual IImageSurface::Ptr createImageSurface(std::int32_t width, std::int32_t height) = 0;
    /// A recording surface with the extents (0, 0, width, height).
    virtual IRecordingSurface::Ptr createRecordingSurface(std::int32_t width, std::int32_t height) = 0;
    virtual IRecordingSurface::Ptr createRecordingSurface() = 0;
    virtual ISolidPattern::Ptr createSolidPattern(ColorRGBA color) = 0;
    virtual ILinearPattern::Ptr createLinearPattern(Point2D start, Point2D end) = 0;
    virtual IRadialPattern::Ptr createRadialPattern(Point2D centre0, double radius0, Point2D centre1,
                                                    double radius1) = 0;
    /// A paint showing the surface (which it keeps); empty when it is not a cairo surface.
    virtual ISurfacePattern::Ptr createSurfacePattern(const ISurface::Ptr& surface) = 0;

protected:
    ~ITavikFactory() = default;
};

/// The process-wide factory, created on first use and destroyed at exit; never free it. A call after
/// its destruction raises std::logic_error "Dead Reference Detected".
ITavikFactory* getTavikFactory();

}  // namespace vardun::tavik
