/*
 * The tests cover the cairo surfaces and the factory that makes contexts, surfaces and paints. PNG
 * input is produced in memory by pngBytes() and served through small data handlers, so no image
 * file is needed. Two kinds of refusal are kept apart throughout: a null argument gives a null
 * result, while a size or data that cannot be used throws SurfaceCreationFailed.
 */
#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"
#include "vardun/com/files/IDataHandler.h"
#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/cairo/CairoRecordingSurface.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

#include <cairo.h>

#include <sstream>

using namespace vardun::tavik;

namespace {

// Hands out a stream over bytes; counts how often it was asked.
class MemoryHandler : public vardun::com::IDataHandler {
public:
    // With withStream false the handler exists but yields a null stream, which is a different case
    // from a null handler.
    explicit MemoryHandler(std::string bytes, bool withStream = true) : m_bytes(std::move(bytes)), m_withStream(withStream) {}
    std::shared_ptr<std::istream> getInputStream() override
    {
        ++m_asked;
        if (!m_withStream)
            return {};
        // The stream is made at the first request and shared by later ones, so a second request
        // would go on reading where the first stopped.
        if (!m_stream)
            m_stream = std::make_shared<std::istringstream>(m_bytes);
        return m_stream;
    }
    int asked() const { return m_asked; }

private:
    std::string m_bytes;
    bool m_withStream;
    std::shared_ptr<std::istringstream> m_stream;
    int m_asked = 0;
};

// A handler whose stream starts over at every request: reading must take the stream once.
class FreshStreamHandler : public vardun::com::IDataHandler {
public:
    explicit FreshStreamHandler(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::shared_ptr<std::istream> getInputStream() override { return std::make_shared<std::istringstream>(m_bytes); }

private:
    std::string m_bytes;
};

// Encodes an opaque green image of the given size as PNG, so a decoded pixel can be checked by its
// green value of 255.
std::string pngBytes(int width, int height)
{
    auto image = drawing_test::makeImage(width, height);
    image.context->setFillColor(ColorRGBA(0, 1, 0, 1));
    image.context->rect(Rectangle(0, 0, width, height));
    image.context->fill();
    std::string bytes;
    // Cairo delivers the file in pieces through a plain C callback. The lambda can therefore
    // capture nothing, and the string to append to travels as the closure pointer.
    cairo_surface_write_to_png_stream(
        image.surface->getCairoSurface(),
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    return bytes;
}

}  // namespace

TEST(Surfaces, ImageSurfaceReportsItsSize)
{
    auto s = createCairoImageSurface(10, 20);
    EXPECT_EQ(s->getSize(), Rectangle(0, 0, 10, 20));
    EXPECT_EQ(s->getClipRect(), Rectangle(0, 0, 10, 20));
    EXPECT_THROW(createCairoImageSurface(-1, 5), CairoSurface::SurfaceCreationFailed);
}

TEST(Surfaces, RecordingSurfaceReportsItsInkExtents)
{
    auto s = createCairoRecordingSurface();
    // A recording surface without bounds reports the extents of what was drawn, which is an empty
    // rectangle until the fill below.
    EXPECT_EQ(s->getSize(), Rectangle(0, 0, 0, 0));
    auto ctx = std::make_shared<CairoDrawContext>(s);
    ctx->rect(Rectangle(5, 5, 10, 10));
    ctx->fill();
    EXPECT_EQ(s->getSize(), Rectangle(5, 5, 10, 10));

    // Given a size, the recording surface limits the clip to it even though nothing has been drawn
    // yet.
    auto bounded = createCairoRecordingSurface(8, 8);
    auto bctx = std::make_shared<CairoDrawContext>(bounded);
    EXPECT_EQ(bctx->clipExtents(), Rectangle(0, 0, 8, 8));
}

TEST(Surfaces, PngIsReadFromTheStreamTheHandlerGivesOnce)
{
    auto handler = std::make_shared<MemoryHandler>(pngBytes(6, 4));
    auto s = createCairoImageSurfaceFromPng(handler);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSize(), Rectangle(0, 0, 6, 4));
    EXPECT_EQ(handler->asked(), 1);
    EXPECT_EQ(drawing_test::pixelAt(s, 3, 2).g, 255);

    // This handler restarts at byte 0 on every request, so a reader that asked again for each
    // piece would see the PNG signature over and over and fail.
    auto fresh = createCairoImageSurfaceFromPng(std::make_shared<FreshStreamHandler>(pngBytes(3, 3)));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->getSize(), Rectangle(0, 0, 3, 3));
}

TEST(Surfaces, BadPngDataRaisesTheSurfaceError)
{
    EXPECT_FALSE(createCairoImageSurfaceFromPng(nullptr));
    EXPECT_THROW(createCairoImageSurfaceFromPng(std::make_shared<MemoryHandler>("this is no png")),
                 CairoSurface::SurfaceCreationFailed);
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so a cut at 40 leaves a valid
    // start and breaks off inside the next chunk.
    const std::string cut = pngBytes(6, 4).substr(0, 40);
    EXPECT_THROW(createCairoImageSurfaceFromPng(std::make_shared<MemoryHandler>(cut)), CairoSurface::SurfaceCreationFailed);
    EXPECT_THROW(createCairoImageSurfaceFromPng(std::make_shared<MemoryHandler>("", false)),
                 CairoSurface::SurfaceCreationFailed);
}

TEST(Surfaces, DestroyingASurfaceFinishesIt)
{
    cairo_surface_t* raw = nullptr;
    {
        auto s = createCairoImageSurface(2, 2);
        // The extra reference keeps the cairo surface allocated after its owner is gone; without
        // it the pointer would dangle and the finished state could not be observed.
        raw = cairo_surface_reference(s->getCairoSurface());
    }
    // Finished surfaces refuse new drawing.
    cairo_t* cr = cairo_create(raw);
    // cairo_create never returns null but a context in an error state, which is why the status is
    // asked and the context still destroyed.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SURFACE_FINISHED);
    cairo_destroy(cr);
    cairo_surface_destroy(raw);
}

TEST(Factory, IsOneProcessWideObject)
{
    // Both calls must give the same pointer, not merely equal factories.
    EXPECT_EQ(getTavikFactory(), getTavikFactory());
    EXPECT_EQ(getTavikFactory()->getVersionString().rfind("using cairo ", 0), 0u);
    EXPECT_EQ(getTavikFactory()->getVersionString(), std::string("using cairo ") + CAIRO_VERSION_STRING);
}

TEST(Factory, MakesContextsSurfacesAndPaints)
{
    ITavikFactory& f = *getTavikFactory();
    auto ctx = f.createContext();
    ASSERT_TRUE(ctx);
    // A context made without a surface draws on a recording surface of its own.
    EXPECT_TRUE(std::dynamic_pointer_cast<IRecordingSurface>(ctx->getSurface()));
    EXPECT_EQ(ctx->clipExtents().getWidth(), ctx->clipExtents().getWidth());  // unbounded: no crash
    EXPECT_FALSE(f.createContext(ISurface::Ptr()));

    auto solid = f.createSolidPattern(ColorRGBA(0, 0, 1, 0.5));
    EXPECT_EQ(solid->getSolidColor(), ColorRGBA(0, 0, 1, 0.5));
    // The alpha of the colour and the opacity of the paint are separate values: alpha 0.5 leaves
    // the opacity at 1.0.
    EXPECT_EQ(solid->getOpacity(), 1.0);

    auto linear = f.createLinearPattern(Point2D(1, 2), Point2D(3, 4));
    EXPECT_EQ(linear->getLinearPoints().first, Point2D(1, 2));
    EXPECT_EQ(linear->getNumberOfColorStops(), 0);
    auto radial = f.createRadialPattern(Point2D(1, 2), 3, Point2D(4, 5), 6);
    // The circles count from 0, so radius1 is the 6 of the second circle.
    EXPECT_EQ(radial->getRadialCircles().radius1, 6);

    auto image = f.createImageSurface(4, 3);
    EXPECT_EQ(image->getSize(), Rectangle(0, 0, 4, 3));
    auto recording = f.createRecordingSurface(4, 3);
    // Unlike the image surface above, a recording surface reports its ink and not the 4 by 3 it
    // was made with.
    EXPECT_EQ(recording->getSize(), Rectangle(0, 0, 0, 0));
    auto surfacePaint = f.createSurfacePattern(image);
    ASSERT_TRUE(surfacePaint);
    EXPECT_EQ(surfacePaint->getSurface(), image);
    EXPECT_FALSE(f.createSurfacePattern(ISurface::Ptr()));

    // The typed empty pointer selects the overload that reads from a handler.
    EXPECT_FALSE(f.createImageSurface(std::shared_ptr<vardun::com::IDataHandler>()));
    EXPECT_THROW(f.createImageSurface(std::make_shared<MemoryHandler>("GIF89a")), CairoSurface::SurfaceCreationFailed);
    EXPECT_TRUE(f.createImageSurface(std::make_shared<MemoryHandler>(pngBytes(2, 2))));
}
