/*
 * Declares the cairo side of the drawing factory interface; callers get interface pointers, and no
 * cairo type appears in the signatures.
 */
#pragma once
// The drawing factory over cairo: cairo draw contexts, surfaces and paints. It has no state.

#include "vardun/tavik/drawing/ITavikFactory.h"

namespace vardun::tavik {

class CairoTavikFactory : public ITavikFactory {
public:
    virtual ~CairoTavikFactory() = default;

    std::string getVersionString() override;
    IDrawContext::Ptr createContext() override;
    // Empty when the surface is null or not a CairoSurface, so test the result before use.
    IDrawContext::Ptr createContext(const ISurface::Ptr& surface) override;
    IImageSurface::Ptr createImageSurface(const std::shared_ptr<vardun::com::IDataHandler>& data) override;
    IImageSurface::Ptr createImageSurface(std::int32_t width, std::int32_t height) override;
    // The size bounds the recording area; the overload without one records without bounds.
    IRecordingSurface::Ptr createRecordingSurface(std::int32_t width, std::int32_t height) override;
    IRecordingSurface::Ptr createRecordingSurface() override;
    ISolidPattern::Ptr createSolidPattern(ColorRGBA color) override;
    ILinearPattern::Ptr createLinearPattern(Point2D start, Point2D end) override;
    IRadialPattern::Ptr createRadialPattern(Point2D centre0, double radius0, Point2D centre1, double radius1) override;
    // Empty under the same condition as createContext with a surface.
    ISurfacePattern::Ptr createSurfacePattern(const ISurface::Ptr& surface) override;
};

}  // namespace vardun::tavik
