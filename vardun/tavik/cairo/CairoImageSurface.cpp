/*
 * Makes ARGB image surfaces, blank or decoded from a PNG stream, writes them to PNG files and
 * clears parts of them. For decoding, cairo calls readPngStream repeatedly with a state that lives
 * on the caller's stack, which suffices because the whole image is read before the create call
 * returns.
 */
#include "vardun/tavik/cairo/CairoImageSurface.h"

#include "vardun/com/files/IDataHandler.h"

#include <cairo.h>

#include <cmath>
#include <istream>
#include <stdexcept>

namespace vardun::tavik {

namespace {

// The PNG reader takes the handler's stream once and reads on from there: asking the handler
// again for every chunk would restart a handler that hands out a fresh stream each time.
struct PngReadState {
    std::shared_ptr<std::istream> stream;
};

cairo_status_t readPngStream(void* closure, unsigned char* data, unsigned int length)
{
    auto* state = static_cast<PngReadState*>(closure);
    if (state == nullptr || !state->stream)
        return CAIRO_STATUS_NULL_POINTER;
    try {
        state->stream->read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(length));
    } catch (...) {
        // A stream with exceptions enabled must not unwind through cairo's C code.
        return CAIRO_STATUS_READ_ERROR;
    }
    // A read that ends short sets failbit, so truncated data becomes an error status; a read that
    // takes exactly the last bytes does not.
    if (state->stream->fail() || state->stream->bad())
        return CAIRO_STATUS_READ_ERROR;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Rectangle CairoImageSurface::getSize()
{
    return Rectangle(0.0, 0.0, cairo_image_surface_get_width(getCairoSurface()),
                     cairo_image_surface_get_height(getCairoSurface()));
}

void CairoImageSurface::writeToPng(const std::string& path)
{
    const cairo_status_t status = cairo_surface_write_to_png(getCairoSurface(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(cairo_status_to_string(status));
}

void CairoImageSurface::clear(const Rectangle& area)
{
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(area.getWidth() > 0) || !(area.getHeight() > 0))
        return;
    cairo_t* cr = cairo_create(getCairoSurface());
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // Rounds outward to whole pixels, so that no edge pixel is only partly cleared: x from 1.5 to
    // 3.5 becomes 1 to 4, a width of 3.
    const double x0 = std::floor(area.getX());
    const double y0 = std::floor(area.getY());
    cairo_rectangle(cr, x0, y0, std::ceil(area.getFarCorner().x) - x0, std::ceil(area.getFarCorner().y) - y0);
    cairo_fill(cr);
    cairo_destroy(cr);
}

CairoImageSurface::Ptr createCairoImageSurface(std::int32_t width, std::int32_t height)
{
    return std::make_shared<CairoImageSurface>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

CairoImageSurface::Ptr createCairoImageSurfaceFromPng(const std::shared_ptr<vardun::com::IDataHandler>& data)
{
    if (!data)
        return {};
    PngReadState state{data->getInputStream()};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&readPngStream, &state);
    // cairo reports a failed decode through a surface in an error state rather than null, so bad
    // data gets past this test and is left to the surface's constructor.
    if (surface == nullptr)
        return {};
    return std::make_shared<CairoImageSurface>(surface);
}

}  // namespace vardun::tavik
