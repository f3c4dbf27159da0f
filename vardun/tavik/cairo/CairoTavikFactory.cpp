/*
 * Builds cairo-backed objects and hands them out through the drawing interfaces. Surfaces made
 * here can be passed back in for a context or a surface pattern, where a dynamic cast recovers the
 * cairo class behind the interface. Surfaces come from their own creation functions, while the
 * contexts and patterns are constructed directly.
 */
#include "vardun/tavik/cairo/CairoTavikFactory.h"

#include "vardun/com/SingletonHolder.h"
#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/cairo/CairoLinearPattern.h"
#include "vardun/tavik/cairo/CairoRadialPattern.h"
#include "vardun/tavik/cairo/CairoRecordingSurface.h"
#include "vardun/tavik/cairo/CairoSolidPattern.h"
#include "vardun/tavik/cairo/CairoSurfacePattern.h"

#include <cairo.h>

namespace vardun::tavik {

ITavikFactory* getTavikFactory()
{
    // The singleton holder owns the factory, so callers must not delete the pointer.
    return &vardun::com::SingletonHolder<CairoTavikFactory>::instance();
}

std::string CairoTavikFactory::getVersionString()
{
    // These macros are fixed at compile time: the text names the cairo headers built against,
    // which may differ from the library loaded at run time.
    return "using cairo " + std::to_string(CAIRO_VERSION_MAJOR) + "." + std::to_string(CAIRO_VERSION_MINOR) + "." +
           std::to_string(CAIRO_VERSION_MICRO);
}

IDrawContext::Ptr CairoTavikFactory::createContext()
{
    // With no surface given, drawing goes to an unbounded recording.
    ISurface::Ptr surface = createRecordingSurface();
    return createContext(surface);
}

IDrawContext::Ptr CairoTavikFactory::createContext(const ISurface::Ptr& surface)
{
    // A null surface, or one not derived from CairoSurface, casts to null and yields an empty
    // pointer, not an exception.
    auto cairoSurface = std::dynamic_pointer_cast<CairoSurface>(surface);
    if (!cairoSurface)
        return {};
    return std::make_shared<CairoDrawContext>(cairoSurface);
}

IImageSurface::Ptr CairoTavikFactory::createImageSurface(const std::shared_ptr<vardun::com::IDataHandler>& data)
{
    return createCairoImageSurfaceFromPng(data);
}

IImageSurface::Ptr CairoTavikFactory::createImageSurface(std::int32_t width, std::int32_t height)
{
    return createCairoImageSurface(width, height);
}

IRecordingSurface::Ptr CairoTavikFactory::createRecordingSurface(std::int32_t width, std::int32_t height)
{
    return createCairoRecordingSurface(width, height);
}

IRecordingSurface::Ptr CairoTavikFactory::createRecordingSurface()
{
    return createCairoRecordingSurface();
}

ISolidPattern::Ptr CairoTavikFactory::createSolidPattern(ColorRGBA color)
{
    return std::make_shared<CairoSolidPattern>(color);
}

ILinearPattern::Ptr CairoTavikFactory::createLinearPattern(Point2D start, Point2D end)
{
    return std::make_shared<CairoLinearPattern>(start, end);
}

IRadialPattern::Ptr CairoTavikFactory::createRadialPattern(Point2D c0, double r0, Point2D c1, double r1)
{
    return std::make_shared<CairoRadialPattern>(c0, r0, c1, r1);
}

ISurfacePattern::Ptr CairoTavikFactory::createSurfacePattern(const ISurface::Ptr& surface)
{
    // This check also keeps null from the pattern's constructor, which dereferences the surface.
    auto cairoSurface = std::dynamic_pointer_cast<CairoSurface>(surface);
    if (!cairoSurface)
        return {};
    return std::make_shared<CairoSurfacePattern>(cairoSurface);
}

}  // namespace vardun::tavik
