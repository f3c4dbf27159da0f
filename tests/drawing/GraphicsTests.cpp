/*
 * Checks the Graphics wrapper and its scoped variant ScratchGraphics by reading state back from
 * the wrapped context and by sampling pixels. Both work directly on the context they are given, so
 * a change made through them shows there at once. ScratchGraphics undoes its changes when it is
 * destroyed, which is why some tests close an inner block before they look. Images start
 * transparent, so an alpha of 0 means that nothing was painted.
 */
#include <gtest/gtest.h>

#include "drawing/RecordingContext.h"
#include "vardun/tavik/components/ScratchGraphics.h"

using namespace vardun::tavik;
using namespace vardun::tavik::components;
using drawing_test::makeImage;
using drawing_test::pixelAt;

namespace {

// Fills the whole image red after the clip operation and says whether a pixel got ink.
bool inkAt(const drawing_test::ImageContext& image, Graphics& g, int x, int y)
{
    // The fill leaves its ink behind, and ink from earlier drawing counts as well, so the pixel
    // asked about must still be blank for the answer to speak of the clip.
    g.setFillColor(ColorRGBA(1, 0, 0, 1));
    g.rect(Rectangle(0, 0, 100, 100));
    g.fill();
    return pixelAt(image.surface, x, y).a > 0;
}

}  // namespace

TEST(Graphics, PassesOperationsOnUnchanged)
{
    auto image = makeImage(20, 20);
    Graphics g(image.context);
    g.setStrokeWidth(3);
    EXPECT_EQ(image.context->getStrokeWidth(), 3);
    g.moveTo(Point2D(4, 5));
    EXPECT_EQ(image.context->getCurrentPoint(), Point2D(4, 5));
    EXPECT_EQ(g.getSurface(), image.surface);
    auto other = makeImage(20, 20);
    // No width was set on the other context here, so the 3 has to come across with the cloned
    // state.
    g.clone(other.context);
    EXPECT_EQ(other.context->getStrokeWidth(), 3);
}

TEST(Graphics, ScratchGraphicsRestoresWhatWasSetThroughIt)
{
    auto image = makeImage(20, 20);
    image.context->setFillColor(ColorRGBA(0, 1, 0, 1));
    {
        ScratchGraphics scratch(image.context);
        scratch.setFillColor(ColorRGBA(1, 0, 0, 1));
        scratch.translate(Point2D(5, 5));
        scratch.clip(Rectangle(0, 0, 2, 2));
    }
    EXPECT_EQ(image.context->getFillColor(), ColorRGBA(0, 1, 0, 1));
    EXPECT_EQ(image.context->clipExtents(), Rectangle(0, 0, 20, 20));
    vardun::math::Matrix m = vardun::math::identity3();
    image.context->getMatrix(m);
    // Element (0, 2) is the horizontal shift, which would still be 5 if the translation had
    // outlived the scope.
    EXPECT_EQ(m(0, 2), 0);
}

TEST(Graphics, FillRectAndDrawLineKeepWhatIsAlreadyOnThePath)
{
    auto image = makeImage(40, 20);
    Graphics g(image.context);
    g.setFillColor(ColorRGBA(0, 0, 1, 1));
    // This rectangle is left pending on the path. fillRect() paints it along with its own, which
    // is why (35, 5) turns blue too.
    g.rect(Rectangle(30, 0, 10, 10));
    g.fillRect(Rectangle(0, 0, 10, 10));
    EXPECT_EQ(pixelAt(image.surface, 5, 5).b, 255);
    EXPECT_EQ(pixelAt(image.surface, 35, 5).b, 255);

    g.setStrokeColor(ColorRGBA(1, 0, 0, 1));
    g.setStrokeWidth(2);
    g.drawLine(0, 15, 20, 15);
    EXPECT_EQ(pixelAt(image.surface, 10, 15).r, 255);
    EXPECT_EQ(pixelAt(image.surface, 25, 15).a, 0);
}

TEST(Graphics, CopyAreaMovesPixelsWithinTheSurface)
{
    auto image = makeImage(40, 20);
    Graphics g(image.context);
    g.setFillColor(ColorRGBA(0, 1, 0, 1));
    g.fillRect(Rectangle(0, 0, 10, 10));
    // The copy covers x 20 to 30 and y 5 to 15; the two blank pixels checked lie just above it and
    // between it and the source.
    g.copyArea(Rectangle(0, 0, 10, 10), Point2D(20, 5));
    EXPECT_EQ(pixelAt(image.surface, 25, 10).g, 255);
    EXPECT_EQ(pixelAt(image.surface, 25, 4).a, 0);
    EXPECT_EQ(pixelAt(image.surface, 15, 10).a, 0);
}

TEST(Graphics, CopyAreaOntoAnOverlappingPlaceReadsTheOldPixels)
{
    auto image = makeImage(40, 10);
    Graphics g(image.context);
    g.setFillColor(ColorRGBA(1, 0, 0, 1));
    g.fillRect(Rectangle(0, 0, 10, 10));
    g.setFillColor(ColorRGBA(0, 0, 1, 1));
    g.fillRect(Rectangle(10, 0, 10, 10));
    g.copyArea(Rectangle(0, 0, 20, 10), Point2D(5, 0));  // as a viewport scrolls by 5
    // Red now spans x 5 to 15 and blue 15 to 25. A copy running left to right in place would fetch
    // pixel 17 from 12, by then already overwritten with red, and the blue would be lost.
    EXPECT_EQ(pixelAt(image.surface, 12, 5).r, 255);
    EXPECT_EQ(pixelAt(image.surface, 17, 5).b, 255);
    EXPECT_EQ(pixelAt(image.surface, 24, 5).b, 255);
    EXPECT_EQ(pixelAt(image.surface, 26, 5).a, 0);
}

TEST(Graphics, MeetsClipCountsTouchingAndRejectsTheUnsetRectangle)
{
    auto image = makeImage(100, 100);
    Graphics g(image.context);
    g.clip(Rectangle(10, 10, 20, 20));
    // The clip spans 10 to 30 both ways with its edges included, so a shared corner or a rectangle
    // of no size on the border still meets it. One that ends at y = 9.5 does not. A zero-sized
    // rectangle is thus different from one never set.
    const struct {
        Rectangle r;
        bool meets;
    } cases[] = {
        {Rectangle(0, 0, 10, 10), true},     // shares the corner (10, 10)
        {Rectangle(30, 12, 5, 5), true},     // shares the right edge
        {Rectangle(15, 15, 0, 0), true},     // a point inside
        {Rectangle(30, 30, 0, 0), true},     // a point on the corner
        {Rectangle(31, 12, 5, 5), false},    // right of it
        {Rectangle(12, 0, 5, 9.5), false},   // above it
        {Rectangle(0, 0, 100, 100), true},   // covers it
        {Rectangle(), false},                // not set
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.meetsClip(c.r), c.meets) << c.r;
}

TEST(Graphics, IntersectClipNarrowsTheClip)
{
    {
        auto image = makeImage(100, 100);
        ScratchGraphics g(image.context);
        g.clip(Rectangle(10, 10, 20, 20));
        g.intersectClip(Rectangle(20, 0, 50, 50));
        // Across, 10 to 30 meets 20 to 70 and leaves 20 to 30; down, 10 to 30 lies wholly within 0
        // to 50.
        EXPECT_EQ(g.clipExtents(), Rectangle(20, 10, 10, 20));
        EXPECT_TRUE(inkAt(image, g, 25, 15));
        EXPECT_FALSE(inkAt(image, g, 15, 15));
    }
    {
        auto image = makeImage(100, 100);
        ScratchGraphics g(image.context);
        g.intersectClip(Rectangle(0, 0, 100, 100));
        EXPECT_EQ(g.clipExtents(), Rectangle(0, 0, 100, 100));
        EXPECT_TRUE(inkAt(image, g, 99, 99));
    }
    // Three ways to leave nothing: beyond the image, on its bottom edge but without height, and
    // not set.
    for (const Rectangle& outside : {Rectangle(200, 0, 5, 5), Rectangle(0, 100, 100, 0), Rectangle()}) {
        auto image = makeImage(100, 100);
        {
            ScratchGraphics g(image.context);
            g.intersectClip(outside);
            EXPECT_FALSE(inkAt(image, g, 50, 50)) << outside;
            // This relies on inkAt() having just tried to paint the whole image, and it catches
            // ink at any other pixel.
            EXPECT_FALSE(drawing_test::anyInk(image.surface)) << outside;
        }
        // The clip ends with the scratch object.
        Graphics after(image.context);
        // The image is still blank here, so ink now proves that the empty clip is gone.
        EXPECT_TRUE(inkAt(image, after, 50, 50));
    }
}
