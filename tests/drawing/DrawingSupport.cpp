/*
 * Gives the drawing tests cairo images to paint on and ways to look at the result, pixel by pixel
 * or against a stored PNG. Pixel values come from readPixel, which reads the image memory
 * directly, so its callers flush the surface first. matchesGolden either rewrites the stored
 * picture or counts the pixels that differ from it.
 */
#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace drawing_test {

namespace {

// Runs before main: fontconfig reads FONTCONFIG_FILE when cairo first asks it for a font.
const bool kFontsPinned = [] {
    // The last argument 1 overrides a value already set in the environment, so a developer's own
    // font setup cannot change the results.
    setenv("FONTCONFIG_FILE", CORVANE_DRAWING_FONTS_CONF, 1);
    return true;
}();

// The caller must have flushed the surface and keep x and y inside the image, as nothing is
// checked here.
Pixel readPixel(cairo_surface_t* s, int x, int y)
{
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::uint32_t v;
    // Cairo stores a pixel as one native-endian 32-bit word, so the shifts below hold on either
    // byte order.
    std::memcpy(&v, data + y * stride + x * 4, 4);
    Pixel p;
    p.a = (v >> 24) & 0xff;
    // Undoes the premultiplied alpha, rounding to nearest: alpha 128 with stored 64 gives (16320 +
    // 64) / 128 = 128. Alpha 0 yields 0 instead of a division by zero. p.a must be set before the
    // first call.
    const auto un = [&](int c) { return p.a == 0 ? 0 : (c * 255 + p.a / 2) / p.a; };
    p.r = un((v >> 16) & 0xff);
    p.g = un((v >> 8) & 0xff);
    p.b = un(v & 0xff);
    return p;
}

}  // namespace

ImageContext makeImage(int width, int height)
{
    ImageContext image;
    image.surface = vardun::tavik::createCairoImageSurface(width, height);
    image.context = std::make_shared<vardun::tavik::CairoDrawContext>(image.surface);
    return image;
}

Pixel pixelAt(const vardun::tavik::CairoImageSurface::Ptr& surface, int x, int y)
{
    cairo_surface_flush(surface->getCairoSurface());
    return readPixel(surface->getCairoSurface(), x, y);
}

bool anyInk(const vardun::tavik::CairoImageSurface::Ptr& surface, int alphaThreshold)
{
    cairo_surface_t* s = surface->getCairoSurface();
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (readPixel(s, x, y).a > alphaThreshold)
                return true;
    return false;
}

::testing::AssertionResult matchesGolden(const vardun::tavik::CairoImageSurface::Ptr& surface, const std::string& name,
                                         int tolerance, int maxBadPixels)
{
    const std::string path = std::string(CORVANE_DRAWING_GOLDEN_DIR) + "/" + name + ".png";
    cairo_surface_t* actual = surface->getCairoSurface();
    cairo_surface_flush(actual);
    const char* update = std::getenv("CORVANE_UPDATE_GOLDEN");
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        cairo_surface_write_to_png(actual, path.c_str());
        return ::testing::AssertionSuccess() << "golden written";
    }
    if (!std::filesystem::exists(path))
        return ::testing::AssertionFailure() << "no golden image " << path;
    // On failure cairo returns an error surface, not null, hence the status check below.
    cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
    const int w = cairo_image_surface_get_width(actual);
    const int h = cairo_image_surface_get_height(actual);
    // The sizes must match before the loops, which use the actual image's size to read both.
    if (cairo_surface_status(golden) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(golden) != w ||
        cairo_image_surface_get_height(golden) != h) {
        cairo_surface_destroy(golden);
        return ::testing::AssertionFailure() << "golden image " << path << " unreadable or of another size";
    }
    int bad = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel a = readPixel(actual, x, y);
            const Pixel g = readPixel(golden, x, y);
            // Colour differences of nearly transparent pixels are invisible and unstable.
            const bool colourMatters = a.a > 16 || g.a > 16;
            // A pixel counts once however many channels are off, and a difference equal to the
            // tolerance still passes.
            if (std::abs(a.a - g.a) > tolerance ||
                (colourMatters && (std::abs(a.r - g.r) > tolerance || std::abs(a.g - g.g) > tolerance ||
                                   std::abs(a.b - g.b) > tolerance)))
                ++bad;
        }
    }
    cairo_surface_destroy(golden);
    if (bad > maxBadPixels)
        return ::testing::AssertionFailure() << bad << " pixels differ from " << path;
    return ::testing::AssertionSuccess();
}

}  // namespace drawing_test
