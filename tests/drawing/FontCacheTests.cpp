/*
 * Checks FontCache by drawing short texts into small images, reading the pixels back and watching
 * the cache's counters. The cache is one instance shared by the tests in the process, so most
 * counts are compared with a value taken at the start of the test. The first tests cover glyph
 * maps and measuring, the later ones the pictures of whole texts that drawText paints from. Those
 * later tests mostly run over the table kPlaced and compare raw pixels. The last test also changes
 * the process-wide PictureBudget and puts it back when it ends.
 */
#include <gtest/gtest.h>

#include "drawing/RecordingContext.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/text/FontCache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

using namespace vardun::tavik;
using drawing_test::makeImage;
using drawing_test::pixelAt;

namespace {

// Both colours are fixed to opaque black, so two keys made here differ only in font and stroke
// width.
FontCache::GlyphMapKey keyFor(const Font& font, double strokeWidth = 0.0)
{
    FontCache::GlyphMapKey key;
    key.font = font;
    key.strokeWidth = strokeWidth;
    key.fillColor = ColorRGBA(0, 0, 0, 1);
    key.strokeColor = ColorRGBA(0, 0, 0, 1);
    return key;
}

// Columns [from, to) that hold ink in the image.
std::pair<int, int> inkColumns(const drawing_test::ImageContext& image, int width, int height)
{
    // An image without ink leaves these start values, so a width of 60 gives {60, 0}, where from
    // is greater than to.
    int from = width, to = 0;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (pixelAt(image.surface, x, y).a > 0) {
                from = std::min(from, x);
                to = std::max(to, x + 1);
            }
    return {from, to};
}

}  // namespace

// The exact counts need both keys to be new to the cache and room for two more maps, since a full
// cache would drop one map for each it adds.
TEST(FontCache, OneMapPerKey)
{
    FontCache& cache = FontCache::instance();
    auto image = makeImage(200, 40);
    image.context->setFont(Font("arial", 13.5));
    image.context->setFillColor(ColorRGBA(0.2, 0.3, 0.4, 1));
    image.context->setStrokeWidth(0);
    const std::size_t before = cache.size();
    cache.drawText(image.context, "abc");
    // Another text with the same font, colours and stroke width must find the map the first one
    // built.
    cache.drawText(image.context, "def");
    EXPECT_EQ(cache.size(), before + 1);
    image.context->setStrokeWidth(1);
    // The stroke width belongs to the key, and measuring alone is enough to build the missing map.
    cache.getTextBounds(image.context, "x");
    EXPECT_EQ(cache.size(), before + 2);
    EXPECT_EQ(&FontCache::instance(), &cache);
}

// Slots are indexed by character code minus 32, so 'A' (65) is slot 33 and 'o' (111) is slot 79.
TEST(FontCache, GlyphMapLayout)
{
    auto map = FontCache::instance().getGlyphMap(keyFor(Font("arial", 30)));
    ASSERT_TRUE(map && map->surface);
    // Slot 0 belongs to the blank, which has no ink to measure, so it carries the entry of 'o' and
    // a blank is as wide as that letter.
    const GlyphHelper& blank = map->glyphs[0];
    const GlyphHelper& o = map->glyphs['o' - 32];
    EXPECT_EQ(blank.c, 'o');
    EXPECT_EQ(blank.width, o.width);
    EXPECT_EQ(map->glyphs['A' - 32].c, 'A');
    EXPECT_GT(map->ascent, 15);
    EXPECT_LE(map->surface->getSize().getWidth(), FontCache::kGlyphMapWidth);
    double tallest = 0;
    for (const auto& g : map->glyphs) {
        // A slot whose c is 0 holds no glyph, so its position and size are not checked.
        if (g.c == 0)
            continue;
        // The small surplus only absorbs floating-point rounding in the sum.
        EXPECT_LE(g.x + g.width, FontCache::kGlyphMapWidth + 1e-9);
        tallest = std::max(tallest, g.height);
    }
    EXPECT_GT(map->surface->getSize().getHeight(), tallest);  // 30px glyphs need more than one row
}

TEST(FontCache, TextBoundsSumTheGlyphWidths)
{
    auto image = makeImage(10, 10);
    image.context->setFont(Font("arial", 20));
    image.context->moveTo(Point2D(3, 4));
    FontCache& cache = FontCache::instance();
    // The stroke width is taken from the context, not assumed, because a map for another stroke
    // could have other glyph widths than the one getTextBounds uses.
    auto map = cache.getGlyphMap(FontCache::GlyphMapKey{ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1),
                                                        image.context->getStrokeWidth(), Font("arial", 20)});
    const auto& g = map->glyphs;
    const Rectangle bounds = cache.getTextBounds(image.context, "Hi");
    EXPECT_EQ(bounds.getOrigin(), Point2D(3, 4));
    EXPECT_DOUBLE_EQ(bounds.getWidth(), g['H' - 32].width + g['i' - 32].width);
    // The height is that of the tallest glyph in the text, not a fixed line height of the font.
    EXPECT_DOUBLE_EQ(bounds.getHeight(), std::max(g['H' - 32].height, g['i' - 32].height));

    // Empty text still reports the current point, as a rectangle without extent.
    EXPECT_EQ(cache.getTextBounds(image.context, ""), Rectangle(3, 4, 0, 0));
    EXPECT_DOUBLE_EQ(cache.getTextBounds(image.context, " ").getWidth(), g['o' - 32].width);
    // Bytes outside the printable ASCII range are measured as '?'. Where char is signed, "\x80" is
    // -128, so subtracting 32 without this replacement would index before the glyph table.
    for (const char* odd : {"\t", "\n", "\x80", "\xff"})
        EXPECT_EQ(cache.getTextBounds(image.context, odd).getWidth(), g['?' - 32].width);
}

TEST(FontCache, DrawsTextBelowTheCurrentPointAndKeepsTheContext)
{
    auto image = makeImage(120, 40);
    auto& ctx = *image.context;
    ctx.setFont(Font("arial", 20));
    ctx.setFillColor(ColorRGBA(0, 0, 1, 1));
    ctx.moveTo(Point2D(10, 5));
    FontCache::instance().drawText(image.context, "HH");
    // drawText has to leave the current point and the fill colour as it found them, or the
    // caller's next drawing would start elsewhere or in another colour.
    EXPECT_EQ(ctx.getCurrentPoint(), Point2D(10, 5));
    EXPECT_EQ(ctx.getFillColor(), ColorRGBA(0, 0, 1, 1));
    const auto [from, to] = inkColumns(image, 120, 40);
    const double width = FontCache::instance().getTextBounds(image.context, "HH").getWidth();
    // The ink starts at the pen plus the left bearing of the first letter; one pixel is allowed
    // for its blended edge.
    EXPECT_NEAR(from, 10 + ctx.getTextExtents("H").xBearing, 1.0);
    EXPECT_NEAR(to - from, width, 2.0);
    // Nothing above the current point, blue ink below it.
    for (int x = 0; x < 120; ++x)
        EXPECT_EQ(pixelAt(image.surface, x, 4).a, 0);
    // Edge pixels are blue too once the alpha is divided out, so alpha 255 is also required: some
    // pixel must be covered completely.
    bool blue = false;
    for (int y = 5; y < 40 && !blue; ++y)
        for (int x = from; x < to && !blue; ++x)
            blue = pixelAt(image.surface, x, y).b == 255 && pixelAt(image.surface, x, y).a == 255;
    EXPECT_TRUE(blue);
}

// The blank's slot carries the entry of 'o', so drawText must skip blanks rather than copy what
// their slot describes.
TEST(FontCache, BlanksAndEmptyTextDrawNothing)
{
    auto image = makeImage(60, 30);
    image.context->setFont(Font("arial", 15));
    image.context->setFillColor(ColorRGBA(0, 0, 0, 1));
    FontCache::instance().drawText(image.context, "");
    FontCache::instance().drawText(image.context, "   ");
    EXPECT_FALSE(drawing_test::anyInk(image.surface));
}

// No moveTo comes before the drawing, so ink in the first three columns shows that the text starts
// at x = 0.
TEST(FontCache, NoCurrentPointDrawsAtTheOrigin)
{
    auto image = makeImage(60, 30);
    image.context->setFont(Font("arial", 15));
    image.context->setFillColor(ColorRGBA(0, 0, 0, 1));
    FontCache::instance().drawText(image.context, "T");
    EXPECT_TRUE(drawing_test::anyInk(image.surface));
    const auto [from, to] = inkColumns(image, 60, 30);
    EXPECT_LT(from, 3);
}

TEST(FontCache, StrokedGlyphsAreWiderThanFilledOnes)
{
    auto filled = FontCache::instance().getGlyphMap(keyFor(Font("arial", 16), 0));
    auto stroked = FontCache::instance().getGlyphMap(keyFor(Font("arial", 16), 2));
    // These are shared pointers, so this compares map identity: the stroke width alone must lead
    // to a separate map.
    EXPECT_NE(filled, stroked);
    // The map's image shows the stroke: more ink around the same glyph.
    EXPECT_GE(stroked->glyphs['M' - 32].width, filled->glyphs['M' - 32].width);
    auto a = makeImage(60, 30), b = makeImage(60, 30);
    for (auto* img : {&a, &b}) {
        img->context->setFont(Font("arial", 16));
        img->context->setFillColor(ColorRGBA(0, 0, 0, 1));
        img->context->setStrokeColor(ColorRGBA(0, 0, 0, 1));
        img->context->moveTo(Point2D(5, 5));
    }
    a.context->setStrokeWidth(0);
    b.context->setStrokeWidth(2);
    FontCache::instance().drawText(a.context, "l");
    FontCache::instance().drawText(b.context, "l");
    // Ink is measured as the sum of alpha over the image, which also counts partly covered edge
    // pixels.
    int inkA = 0, inkB = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            inkA += pixelAt(a.surface, x, y).a;
            inkB += pixelAt(b.surface, x, y).a;
        }
    EXPECT_GT(inkB, inkA);
}

// The bytes \xfc, \xdf and \xe9 are not valid UTF-8 here. Cairo puts a context that receives such
// text into an error state, after which it ignores further drawing, so the red rectangle at the
// end shows whether the context still works.
TEST(FontCache, Latin1TextDoesNotBlankWhatIsDrawnAfterIt)
{
    auto image = makeImage(80, 30);
    auto& ctx = *image.context;
    ctx.setFont(Font("arial", 15));
    ctx.setFillColor(ColorRGBA(0, 0, 0, 1));
    ctx.moveTo(Point2D(2, 2));
    FontCache::instance().drawText(image.context, "gr\xfc\xdf");
    ctx.moveTo(Point2D(2, 20));
    // This text goes straight to the context without the FontCache, so textPath has to cope with
    // such bytes as well.
    ctx.textPath("caf\xe9");
    ctx.fill();
    ctx.setFillColor(ColorRGBA(1, 0, 0, 1));
    ctx.rect(Rectangle(70, 20, 10, 10));
    ctx.fill();
    // The point (75, 25) is the middle of the rectangle, away from its edges and from the text.
    EXPECT_EQ(pixelAt(image.surface, 75, 25).r, 255);
    EXPECT_EQ(pixelAt(image.surface, 75, 25).a, 255);
}

// A font of size 0 gives glyphs without ink. The second attempt must raise again, which would not
// happen if the first had left an empty map under the key.
TEST(FontCache, AFontWithoutInkRaisesAndIsTriedAgain)
{
    FontCache& cache = FontCache::instance();
    const std::size_t before = cache.size();
    const auto key = keyFor(Font("arial", 0.0));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            cache.getGlyphMap(key);
            FAIL() << "no exception";
        } catch (const vardun::com::exceptions::IllegalStateException& e) {
            EXPECT_STREQ(e.what(), "creating fontmap failed.");
        }
        EXPECT_EQ(cache.size(), before);
    }
}

TEST(FontCache, IsBounded)
{
    FontCache& cache = FontCache::instance();
    auto first = cache.getGlyphMap(keyFor(Font("arial", 6.0)));
    // The loop asks for kMaxGlyphMaps + 1 different sizes, 7.0, 7.25 and so on, which is more than
    // the cache holds, so the map for size 6.0 is pushed out.
    for (std::size_t i = 0; i <= FontCache::kMaxGlyphMaps; ++i)
        cache.getGlyphMap(keyFor(Font("arial", 7.0 + i * 0.25)));
    EXPECT_EQ(cache.size(), FontCache::kMaxGlyphMaps);
    // The dropped map stays valid for whoever still holds it, and is built again on demand.
    EXPECT_TRUE(first->surface);
    auto again = cache.getGlyphMap(keyFor(Font("arial", 6.0)));
    // Because first still holds the old map, the new one cannot reuse its address, so different
    // pointers really mean a rebuild.
    EXPECT_NE(again, first);
    EXPECT_EQ(cache.getGlyphMap(keyFor(Font("arial", 6.0))), again);
}

namespace {

// One sample text, with the current point it is drawn from and its font size.
struct Placed {
    const char* text;
    Point2D at;
    double size;
};

// Texts at whole and fractional places, with glyphs that reach below the line, above it and left
// of their pen ("j").
const Placed kPlaced[] = {
    {"0.314", Point2D(3, 4), 13.0},      {"-0.3146", Point2D(7.4, 9.6), 13.0}, {"Wg|jy", Point2D(20.25, 2.5), 17.0},
    {"step 12", Point2D(0.5, 0.5), 9.5}, {"j", Point2D(11.7, 13.3), 21.0},      {"", Point2D(5, 5), 13.0},
};

// Returns the stored premultiplied word unchanged. Unlike pixelAt it involves no rounding, so a
// difference of one unit in any channel is seen.
std::uint32_t rawPixel(const CairoImageSurface::Ptr& surface, int x, int y)
{
    cairo_surface_t* s = surface->getCairoSurface();
    cairo_surface_flush(s);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                 y * cairo_image_surface_get_stride(s))[x];
}

}  // namespace

TEST(FontCache, InkBoundsHoldEveryPixelTheTextDraws)
{
    for (const Placed& p : kPlaced) {
        auto image = makeImage(120, 50);
        image.context->setFont(Font("arial", p.size));
        image.context->setFillColor(ColorRGBA(0, 0, 0, 1));
        image.context->moveTo(p.at);
        // The bounds depend on the current point, so they are taken at the same point, and with
        // the same font and colour, as the drawing that follows.
        const Rectangle ink = FontCache::instance().getInkBounds(image.context, p.text);
        FontCache::instance().drawText(image.context, p.text);
        // Rounds outward to whole pixels: ink from 7.4 to 9.2 touches columns 7, 8 and 9, which
        // gives x0 = 7 and x1 = 10.
        const int x0 = int(std::floor(ink.getX())), y0 = int(std::floor(ink.getY()));
        const int x1 = int(std::ceil(ink.getFarCorner().x)), y1 = int(std::ceil(ink.getFarCorner().y));
        int outside = 0, inside = 0;
        // The extents start inside out, so the first inked pixel sets all four; right and bottom
        // are exclusive.
        int left = 120, right = 0, top = 50, bottom = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 120; ++x) {
                if (pixelAt(image.surface, x, y).a == 0)
                    continue;
                const bool within = x >= x0 && x < x1 && y >= y0 && y < y1;
                outside += !within;
                inside += within;
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
        EXPECT_EQ(outside, 0) << p.text;
        // Empty text leaves the extents at their start values, so the side checks below would mean
        // nothing for it.
        if (std::string(p.text).empty()) {
            EXPECT_EQ(ink, Rectangle(p.at, 0, 0));
            continue;
        }
        // Not a box that holds everything: the ink reaches within a pixel of each of its sides.
        EXPECT_GT(inside, 0) << p.text;
        // No ink lies outside the box, so none of these four distances is negative, and at most
        // one pixel of slack remains on each side.
        EXPECT_LE(left - x0, 1) << p.text;
        EXPECT_LE(x1 - right, 1) << p.text;
        EXPECT_LE(top - y0, 1) << p.text;
        EXPECT_LE(y1 - bottom, 1) << p.text;
    }
}

TEST(FontCache, ATextUnderAClipShowsWhatTheWholeTextShowsThere)
{
    // Clips that cut glyphs, hold one pixel column of a glyph's blended edge, miss the text or
    // hold all of it; the pixels inside each must be the whole text's, byte for byte.
    const Rectangle clips[] = {Rectangle(0, 0, 30, 50),  Rectangle(31, 0, 1, 50), Rectangle(0, 12, 120, 3),
                               Rectangle(90, 40, 30, 10), Rectangle(0, 0, 120, 50), Rectangle(44, 6, 2, 2)};
    for (const Placed& p : kPlaced) {
        auto whole = makeImage(120, 50);
        whole.context->setFont(Font("arial", p.size));
        // The colour is translucent, so a pixel painted twice would come out darker and be
        // noticed.
        whole.context->setFillColor(ColorRGBA(0.1, 0.2, 0.7, 0.9));
        whole.context->moveTo(p.at);
        FontCache::instance().drawText(whole.context, p.text);
        for (const Rectangle& clip : clips) {
            auto cut = makeImage(120, 50);
            // The clip is set before anything is drawn, so the image outside it must stay fully
            // transparent.
            cut.context->clip(clip);
            cut.context->setFont(Font("arial", p.size));
            cut.context->setFillColor(ColorRGBA(0.1, 0.2, 0.7, 0.9));
            cut.context->moveTo(p.at);
            FontCache::instance().drawText(cut.context, p.text);
            int differing = 0;
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 120; ++x) {
                    // The clips lie on whole pixels, so this half-open test is exact: the one at x
                    // = 31 with width 1 holds column 31 only.
                    const bool within = x >= clip.getX() && x < clip.getFarCorner().x && y >= clip.getY() &&
                                        y < clip.getFarCorner().y;
                    // Inside the clip the word must equal that of the whole text, outside it must
                    // be 0.
                    differing += rawPixel(cut.surface, x, y) != (within ? rawPixel(whole.surface, x, y) : 0u);
                }
            EXPECT_EQ(differing, 0) << p.text << " in " << clip.getX() << "," << clip.getY() << " "
                                    << clip.getWidth() << "x" << clip.getHeight();
        }
    }
}

namespace {

/// The text at `at` on a background, through drawText, and each glyph's picture copied on its own to
/// where drawText places it.
struct TwoWays {
    CairoImageSurface::Ptr drawn, byGlyph;
};

// Paints the same text twice on equal backgrounds, once through drawText and once by copying glyph
// after glyph out of the glyph map, so the second image serves as the reference. Texts must
// consist of printable ASCII, since the lookup here has no replacement for other bytes.
TwoWays drawBothWays(const Placed& p)
{
    auto drawn = makeImage(120, 50), byGlyph = makeImage(120, 50);
    for (auto* image : {&drawn, &byGlyph}) {
        image->context->setFillColor(ColorRGBA(0.9, 0.85, 0.3, 1));
        image->context->rect(Rectangle(0, 0, 120, 50));
        image->context->fill();
        image->context->setFont(Font("arial", p.size));
        // The text colour must be set before the map is requested below, because the key is read
        // back from the context.
        image->context->setFillColor(ColorRGBA(0.1, 0.2, 0.7, 0.9));
    }
    drawn.context->moveTo(p.at);
    FontCache::instance().drawText(drawn.context, p.text);
    const auto map = FontCache::instance().getGlyphMap(
        {byGlyph.context->getStrokeColor(), byGlyph.context->getFillColor(), byGlyph.context->getStrokeWidth(),
         byGlyph.context->getCurrentFont()});
    Point2D pen = p.at;
    for (const char byte : std::string(p.text)) {
        const GlyphHelper& g = map->glyphs[std::size_t(byte - 32)];
        // A blank must not be copied, as its slot describes 'o', but the pen still moves on by its
        // width.
        if (byte != ' ' && g.c != 0) {
            auto glyphs = getTavikFactory()->createContext(map->surface);
            // The pen marks the top of the line: adding the map's ascent gives the baseline, and
            // the bearings then place the glyph's box relative to it.
            glyphs->copyAreaTo(byGlyph.context, Rectangle(g.x, g.y, g.width, g.height),
                               Point2D(pen.x + g.xBearing, pen.y + map->ascent + g.yBearing));
        }
        pen.x += g.width;
    }
    return {drawn.surface, byGlyph.surface};
}

// Returns the largest gap in any single channel, not a sum, so many tiny rounding differences do
// not add up. The bytes are turned into int before subtracting, because unsigned values would wrap
// around.
int largestDifference(const CairoImageSurface::Ptr& a, const CairoImageSurface::Ptr& b)
{
    int largest = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x) {
            const std::uint32_t pa = rawPixel(a, x, y), pb = rawPixel(b, x, y);
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((pa >> shift) & 0xff) - int((pb >> shift) & 0xff)));
        }
    return largest;
}

}  // namespace

// A text is painted from a picture of it: as its glyphs copied one by one would show it, within
// rounding (where the blended edges of two glyphs meet, they are blended with each other in the
// picture first); the same text again at a place of the same fraction of a pixel is copied from the same
// picture, the same pixels moved; at another fraction, or another text, a picture is drawn.
TEST(FontCache, ATextDrawnAgainIsCopiedFromItsPictureAndShowsAsItsGlyphs)
{
    FontCache& cache = FontCache::instance();
    for (const Placed& p : kPlaced) {
        const TwoWays first = drawBothWays(p);
        EXPECT_LE(largestDifference(first.drawn, first.byGlyph), 3) << p.text;
        // Taken after the first drawing, so the checks below count only pictures drawn from here
        // on.
        const std::uint64_t drawn = cache.textPicturesDrawn();
        // Moving by whole pixels keeps the fraction: 7.4 becomes 10.4 and 9.6 becomes 14.6, so the
        // kept picture fits again.
        const Placed moved{p.text, Point2D(p.at.x + 3, p.at.y + 5), p.size};
        const TwoWays again = drawBothWays(moved);
        EXPECT_EQ(cache.textPicturesDrawn(), drawn) << p.text << ": drawn again";
        int differing = 0;
        // The limits keep the shifted read inside the image: the last x is 116, which reads column
        // 119, and the last y is 44, which reads row 49.
        for (int y = 0; y + 5 < 50; ++y)
            for (int x = 0; x + 3 < 120; ++x)
                differing += rawPixel(again.drawn, x + 3, y + 5) != rawPixel(first.drawn, x, y);
        EXPECT_EQ(differing, 0) << p.text << ": the same pixels, moved";
        // Adding 0.375 changes the fraction of x for each entry, for example from 3 to 3.375, so
        // the kept picture no longer fits.
        const Placed between{p.text, Point2D(p.at.x + 0.375, p.at.y), p.size};
        const TwoWays other = drawBothWays(between);
        EXPECT_LE(largestDifference(other.drawn, other.byGlyph), 3) << p.text << " at another fraction";
        // The moved text added nothing to the counter, so the one new picture comes from the new
        // fraction. Empty text needs no picture at all.
        EXPECT_EQ(cache.textPicturesDrawn() - drawn, std::string(p.text).empty() ? 0u : 1u) << p.text;
    }
}

TEST(FontCache, KeepsABoundedNumberOfTextPictures)
{
    FontCache& cache = FontCache::instance();
    auto image = makeImage(120, 50);
    image.context->setFont(Font("arial", 11.0));
    const auto draw = [&](std::size_t i) {
        // The place is the same for each text, so the pictures differ by their text alone.
        image.context->moveTo(Point2D(2.25, 3.5));
        cache.drawText(image.context, "n" + std::to_string(i));
    };
    const std::uint64_t before = cache.textPicturesDrawn();
    // Draws n0 up to n followed by kMaxTextPictures, one text more than the cache keeps, so only
    // n0 is dropped.
    for (std::size_t i = 0; i <= FontCache::kMaxTextPictures; ++i)
        draw(i);
    EXPECT_EQ(cache.textPicturesDrawn() - before, FontCache::kMaxTextPictures + 1);
    // The newest text and the oldest one still kept must both be found, which leaves the counter
    // unchanged; n0 then has to be drawn afresh.
    draw(FontCache::kMaxTextPictures);
    draw(1);
    EXPECT_EQ(cache.textPicturesDrawn() - before, FontCache::kMaxTextPictures + 1) << "kept ones drawn again";
    draw(0);
    EXPECT_EQ(cache.textPicturesDrawn() - before, FontCache::kMaxTextPictures + 2) << "the oldest was kept";
}

// Kept pictures of texts count against the process's picture budget and give their bytes back when
// they are dropped; past the budget a text is painted all the same, from a picture that is not kept.
TEST(FontCache, TextPicturesKeepWithinThePictureBudget)
{
    FontCache& cache = FontCache::instance();
    // Each call paints on a new image at the same place, so the returned surfaces can be compared
    // pixel by pixel.
    const auto paint = [&](const std::string& text) {
        auto image = makeImage(120, 50);
        image.context->setFont(Font("arial", 11.0));
        image.context->moveTo(Point2D(2.25, 3.5));
        cache.drawText(image.context, text);
        return image.surface;
    };
    const auto samePixels = [](const CairoImageSurface::Ptr& a, const CairoImageSurface::Ptr& b) {
        int differing = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 120; ++x)
                differing += rawPixel(a, x, y) != rawPixel(b, x, y);
        return differing;
    };
    // Restores the budget on any way out of the test, as it applies to the whole process and would
    // otherwise affect tests that run later.
    struct Budget {
        std::size_t saved = PictureBudget::get();
        ~Budget() { PictureBudget::set(saved); }
    } budget;
    {
        PictureBudget::set(0);  // no room at all, also where a dropped picture gave some back
        const std::size_t used = PictureBudget::used();
        const std::uint64_t drawn = cache.textPicturesDrawn();
        const auto first = paint("past the budget");
        const auto second = paint("past the budget");
        EXPECT_EQ(cache.textPicturesDrawn() - drawn, 2u) << "a picture past the budget is not kept";
        // Usage may fall when older pictures are dropped, but painting without room must not raise
        // it.
        EXPECT_LE(PictureBudget::used(), used);
        EXPECT_EQ(samePixels(first, second), 0);
        PictureBudget::set(budget.saved);
        // With the budget back, this call draws the third picture and keeps it; the next call
        // copies it, so the count stays at 3.
        const auto kept = paint("past the budget");
        paint("past the budget");
        EXPECT_EQ(cache.textPicturesDrawn() - drawn, 3u) << "within the budget it is kept";
        EXPECT_EQ(samePixels(first, kept), 0) << "kept or not, the same pixels";
    }
    // Texts of the same glyphs in other orders have pictures of one size: once they fill the cache,
    // each new one takes the place, and the bytes, of the one it drops.
    std::string text = "abcdef";
    // text carries on from one call to the next. Six different letters have 720 orders, and
    // next_permutation starts over after the last, so an order returns only after all the others.
    const auto paintNext = [&](std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            paint(text);
            std::next_permutation(text.begin(), text.end());
        }
    };
    // Twice the capacity pushes out pictures of other sizes left by earlier tests, so that those
    // kept all take the same number of bytes.
    paintNext(2 * FontCache::kMaxTextPictures);
    const std::size_t full = PictureBudget::used();
    paintNext(FontCache::kMaxTextPictures / 2);
    EXPECT_EQ(PictureBudget::used(), full) << "a dropped picture gives its bytes back";
    // One byte short of what they hold: the next one gives the dropped one's bytes back and cannot
    // take as many.
    PictureBudget::set(full - 1);
    const std::uint64_t drawn = cache.textPicturesDrawn();
    // The order in text has not been painted yet, as paintNext advances it after painting. If a
    // picture takes b bytes, dropping one leaves full - b, and adding b gives full, one over the
    // budget. The new picture is therefore not kept and the second call draws it again.
    paint(text);
    paint(text);
    EXPECT_EQ(cache.textPicturesDrawn() - drawn, 2u) << "a kept picture counts against the budget";
}
