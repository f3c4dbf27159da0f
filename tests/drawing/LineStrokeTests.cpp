/*
 * Draws the same straight line once with cairo_stroke and once with ImageLineStroke::tryStroke and
 * measures how far the two pictures lie apart. A case first sets clip and transformation on the
 * context, then builds the path with setUp, then strokes; the pixels are judged by their largest
 * difference and by the total ink against a background without the line. Other cases offer strokes
 * that tryStroke must refuse, so that cairo can still draw them. The last two tests stroke through
 * the toolkit's draw context and hold the result against cairo's.
 */
#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"
#include "vardun/tavik/cairo/ImageLineStroke.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using vardun::tavik::ImageLineStroke;

namespace {

// How far an edge pixel may differ from cairo's: cairo samples a pixel's coverage on a grid of 15
// rows, the line drawn by hand takes the exact area.
constexpr int kEdgeTolerance = 40;

// Owns both cairo handles and releases them at the end of its scope, so it is handed round by
// pointer or reference, never by value.
struct Image {
    cairo_surface_t* surface;
    cairo_t* cr;

    // The surface member is declared before the context and so is made first, as the context needs
    // it. cairo clears a new image surface, so every picture starts at zero: transparent, or black
    // in RGB24.
    Image(int width, int height, cairo_format_t format = CAIRO_FORMAT_ARGB32)
        : surface(cairo_image_surface_create(format, width, height)), cr(cairo_create(surface))
    {
    }
    ~Image()
    {
        // The context holds a reference of its own to the surface, so the pixels are released only
        // with the second call.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Gives the raw 32-bit pixel, its colour premultiplied in ARGB32. An A8 image has one byte per
    // pixel and cannot be read this way; the test that uses one compares bytes instead.
    std::uint32_t at(int x, int y) const
    {
        // cairo may still hold drawing back, so its data may be read directly only after a flush.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // The stride counts bytes, so the row is found on the byte pointer before the cast. At
        // width 100 the stride is 400, and pixel (3, 2) starts at byte 2 * 400 + 3 * 4 = 812.
        return reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface))[x];
    }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
};

// The two measures catch different errors: the largest difference finds a single wrong pixel, the
// ink sums find a small error repeated along a whole edge.
struct Comparison {
    int maxDifference = 0;
    double inkCairo = 0, inkHand = 0;
};

// Largest difference in any one byte of two pixels. 0x80402010 against 0x80452000 differs by 16,
// 0, 5 and 0, which gives 16. RGB24 leaves the top byte undefined, so callers switch it off with
// withAlpha.
int channelDifference(std::uint32_t a, std::uint32_t b, bool withAlpha)
{
    // The bytes become int before the subtraction; as unsigned numbers a smaller minus a larger
    // one would wrap round.
    int most = 0;
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return most;
}

/// Each pixel of `hand` against `cairo`, both drawn over the same `background`.
Comparison compare(const Image& cairo, const Image& hand, const Image& background, bool withAlpha = true)
{
    Comparison result;
    for (int y = 0; y < cairo.height(); ++y)
        for (int x = 0; x < cairo.width(); ++x) {
            // All three images must have the same size, as the loops take their bounds from
            // `cairo` alone.
            const std::uint32_t c = cairo.at(x, y), h = hand.at(x, y), b = background.at(x, y);
            const int difference = channelDifference(c, h, withAlpha);
            result.maxDifference = std::max(result.maxDifference, difference);
            // Ink is the distance from the background, so a pixel the line leaves alone adds 0 and
            // an edge pixel adds about its share of coverage.
            result.inkCairo += channelDifference(c, b, withAlpha);
            result.inkHand += channelDifference(h, b, withAlpha);
        }
    return result;
}

// End points and width are in user space, so a transformation set before setUp applies to them.
// The colour is not premultiplied and runs from 0 to 1, as cairo_set_source_rgba takes it.
struct LineCase {
    const char* name;
    double x0, y0, x1, y1;
    double width;
    double r, g, b, a;
};

// Tests pick entries 0, 2 and 6 by index, so a new case belongs at the end. Entry 0 also has to
// fit the clip boxes further down, which are measured to lie around it or beside it.
const LineCase kLines[] = {
    {"diagonal translucent", 3.3, 4.7, 95.2, 77.9, 4, 0.66, 0.66, 0.66, 0.5},
    {"steep opaque", 50.5, 2.2, 57.1, 97.6, 4, 0.8, 0.1, 0.2, 1.0},
    {"shallow translucent", 1.0, 40.3, 99.0, 52.8, 4, 0.0, 0.5, 0.0, 0.5},
    {"nearly level", 5.0, 30.25, 95.0, 31.0, 3, 0.2, 0.2, 0.9, 0.7},
    {"level on the grid", 10.0, 20.0, 90.0, 20.0, 4, 0.66, 0.66, 0.66, 0.5},
    {"upright between pixels", 20.5, 5.0, 20.5, 95.0, 3, 0.1, 0.1, 0.1, 1.0},
    {"right to left, upwards", 97.0, 90.0, 8.0, 12.5, 8, 0.66, 0.66, 0.66, 0.5},
    {"short", 40.2, 40.2, 42.9, 43.1, 4, 0.0, 0.0, 0.0, 0.8},
    {"hairline", 10.1, 80.3, 90.7, 15.2, 0.6, 0.0, 0.0, 0.0, 1.0},
    {"half off the image", -40.0, -20.0, 60.0, 70.0, 5, 0.9, 0.4, 0.1, 0.6},
    {"off the right side", 45.0, 3.5, 130.0, 96.0, 5, 0.3, 0.2, 0.7, 0.8},
};

// Leaves an open path of one segment for the caller to stroke. cairo transforms the points as they
// are added, and cairo_clip consumes the current path, so transformation and clip must both be set
// before this call.
void setUp(cairo_t* cr, const LineCase& line)
{
    cairo_set_source_rgba(cr, line.r, line.g, line.b, line.a);
    cairo_set_line_width(cr, line.width);
    cairo_move_to(cr, line.x0, line.y0);
    cairo_line_to(cr, line.x1, line.y1);
}

/// A background with some of everything: transparent, opaque and translucent parts.
void paintBackground(cairo_t* cr)
{
    // White covers x 0 to 50 over the full height and the translucent blue x 30 to 90, y 30 to 70.
    // They overlap from x 30 to 50, and the upper and lower right stay as they were created. A
    // diagonal line therefore crosses several kinds of ground.
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, 50, 100);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.1, 0.3, 0.8, 0.4);
    cairo_rectangle(cr, 30, 30, 60, 40);
    cairo_fill(cr);
}

/// The same line stroked by cairo and by hand (which must take it) on copies of one background,
/// with `prepare` run on both contexts first.
Comparison strokeBoth(const LineCase& line, const std::function<void(cairo_t*)>& prepare = {},
                      cairo_format_t format = CAIRO_FORMAT_ARGB32, const ImageLineStroke::Box* oneBox = nullptr)
{
    // The background image never gets a line; it is the zero from which the ink of the other two
    // is counted.
    Image background(100, 100, format), byCairo(100, 100, format), byHand(100, 100, format);
    for (Image* image : {&background, &byCairo, &byHand})
        paintBackground(image->cr);
    // The background is already painted here, so a clip or transformation set by `prepare` touches
    // the line only. `prepare` comes before setUp because the path must be built under its
    // transformation and after its clip.
    for (Image* image : {&byCairo, &byHand}) {
        if (prepare)
            prepare(image->cr);
        setUp(image->cr, line);
    }
    cairo_stroke(byCairo.cr);
    EXPECT_TRUE(ImageLineStroke::tryStroke(byHand.cr, oneBox)) << line.name;
    // cairo_stroke clears the path, and tryStroke has to do the same: a segment left behind would
    // still be in the path when the next line is added on this context.
    EXPECT_FALSE(cairo_has_current_point(byHand.cr)) << line.name << ": the path is consumed";
    EXPECT_EQ(cairo_status(byHand.cr), CAIRO_STATUS_SUCCESS);
    // RGB24 has no alpha, so its top byte is left out of the comparison.
    return compare(byCairo, byHand, background, format == CAIRO_FORMAT_ARGB32);
}

// With 40000 of ink from cairo the hand-drawn line may differ by 0.02 * 40000 + 255 = 1055. The
// fixed 255 is for strokes with little or no ink, such as one clipped away altogether, where 2 %
// would allow nothing.
void expectClose(const Comparison& c, const std::string& name)
{
    EXPECT_LE(c.maxDifference, kEdgeTolerance) << name;
    // The same amount of ink within 2 %: an edge drawn a pixel too far or too short would add a
    // whole row of it.
    EXPECT_NEAR(c.inkHand, c.inkCairo, 0.02 * c.inkCairo + 255) << name;
}

}  // namespace

/// Pixels of `hand` that differ from `cairo` though no edge of the line comes within a pixel of
/// them: wholly inside, they must have cairo's colour to the bit, wholly outside the background's.
int differAwayFromEdges(const LineCase& line, const Image& cairo, const Image& hand)
{
    // The line must have a length above zero, as the direction is divided by it. Coordinates are
    // taken as pixels, so this holds only for a line drawn without a transformation.
    const double dx = line.x1 - line.x0, dy = line.y1 - line.y0, length = std::hypot(dx, dy);
    const double tx = dx / length, ty = dy / length, half = line.width / 2;
    int count = 0;
    for (int y = 0; y < cairo.height(); ++y)
        for (int x = 0; x < cairo.width(); ++x) {
            // Measured from the pixel's centre, hence the half.
            const double cx = x + 0.5 - line.x0, cy = y + 0.5 - line.y0;
            // With the unit direction (tx, ty) the cross product gives the distance from the line
            // and the dot product the way along it. For the level line from (10, 20) to (90, 20),
            // pixel (50, 20) has across 0.5 and along 40.5.
            const double across = std::abs(cy * tx - cx * ty), along = cx * tx + cy * ty;
            // A line no wider than 2 has no such pixels: for the hairline half - 1 is -0.7, which
            // no distance can be below.
            const bool inside = across < half - 1 && along > 1 && along < length - 1;
            // For the level line of width 4 this begins above 3: pixel (50, 23) lies 3.5 away and
            // must match. What is neither inside nor outside is the band along the edges, left to
            // the tolerance.
            const bool outside = across > half + 1 || along < -1 || along > length + 1;
            if ((inside || outside) && cairo.at(x, y) != hand.at(x, y))
                ++count;
        }
    return count;
}

// Each line passes two checks: the tolerant one over the whole picture, then the exact one away
// from the edges, where antialiasing gives no excuse for a difference.
TEST(LineStroke, DrawsWhatCairoDrawsWithinAntialiasing)
{
    for (const LineCase& line : kLines) {
        expectClose(strokeBoth(line), line.name);
        // strokeBoth does not hand out its images, so the pair is drawn once more for the exact
        // check.
        Image byCairo(100, 100), byHand(100, 100);
        for (Image* image : {&byCairo, &byHand}) {
            paintBackground(image->cr);
            setUp(image->cr, line);
        }
        cairo_stroke(byCairo.cr);
        ASSERT_TRUE(ImageLineStroke::tryStroke(byHand.cr));
        EXPECT_EQ(differAwayFromEdges(line, byCairo, byHand), 0) << line.name;
    }
}

// The hand-drawn line has to work in device pixels, so whatever lies between user space and the
// pixel grid must be taken into account: translation, scale, pixel format and the offset of a
// group's surface.
TEST(LineStroke, FollowsTheTransformationTheGroupAndTheFormat)
{
    const LineCase line = kLines[0];
    // The start (3.3, 4.7) moves to (-3.95, 16.2), so the line also begins off the left side.
    expectClose(strokeBoth(line, [](cairo_t* cr) { cairo_translate(cr, -7.25, 11.5); }), "moved");
    // The scale applies to the width too: 4 becomes 3 pixels.
    expectClose(strokeBoth(line, [](cairo_t* cr) { cairo_scale(cr, 0.75, 0.75); }), "scaled");
    expectClose(strokeBoth(line, {}, CAIRO_FORMAT_RGB24), "RGB24");
    // A group drawn into an intermediate image whose device offset is the group's corner.
    Image background(100, 100), byCairo(100, 100), byHand(100, 100);
    for (Image* image : {&background, &byCairo, &byHand})
        paintBackground(image->cr);
    for (Image* image : {&byCairo, &byHand}) {
        // The clip must be set before the group is pushed, as cairo makes the group's surface only
        // as large as the clip's extents. Here that is 60 by 70, and the point (20, 10) falls on
        // its pixel (0, 0).
        cairo_rectangle(image->cr, 20, 10, 60, 70);
        cairo_clip(image->cr);
        cairo_push_group(image->cr);
        setUp(image->cr, line);
    }
    cairo_stroke(byCairo.cr);
    EXPECT_TRUE(ImageLineStroke::tryStroke(byHand.cr));
    for (Image* image : {&byCairo, &byHand}) {
        // Only now does the line reach the image that compare reads; until the group is painted
        // back it exists in the intermediate surface alone.
        cairo_pop_group_to_source(image->cr);
        cairo_paint(image->cr);
    }
    expectClose(compare(byCairo, byHand, background), "group");
}

TEST(LineStroke, KeepsToTheClip)
{
    const LineCase line = kLines[0];
    // Both boxes lie on whole pixels, so this clip cuts no pixel in part and tryStroke must take
    // it.
    const auto twoBoxes = [](cairo_t* cr) {
        cairo_rectangle(cr, 10, 10, 30, 30);
        cairo_rectangle(cr, 60, 50, 25, 40);
        cairo_clip(cr);
    };
    expectClose(strokeBoth(line, twoBoxes), "two boxes");
    // A region of dozens of stale areas, as a picture refreshes them in one pass: squares that
    // overlap along the line and beside it, so a pixel drawn once per square would show darker.
    const auto dozens = [](cairo_t* cr) {
        // The row jumps by 37 modulo 80 while the column moves by 2, which scatters the squares.
        // Numbers 1 and 3 stand at (4, 38) and (8, 32) and overlap.
        for (int i = 0; i < 40; ++i)
            cairo_rectangle(cr, 2 + 2 * i, 1 + (i * 37) % 80, 9, 9);
        // Each box is 14 by 12 and the next starts 8 further right and down, so neighbours share 6
        // by 4 pixels.
        for (int i = 0; i < 12; ++i)
            cairo_rectangle(cr, 8 * i, 8 * i, 14, 12);
        cairo_clip(cr);
    };
    {
        Image probe(100, 100);
        dozens(probe.cr);
        // Checks the test's own premise. A clip that cannot be given as rectangles comes back with
        // a count of 0 and fails here as well.
        cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(probe.cr);
        EXPECT_GT(list->num_rectangles, 16) << "the clip is a region of many rectangles";
        cairo_rectangle_list_destroy(list);
    }
    expectClose(strokeBoth(line, dozens), "dozens of overlapping boxes");
    // A box between pixels that holds the whole line (a pane clips each child to its bounds) or
    // none of it cuts nothing.
    const auto aroundTheLine = [](cairo_t* cr) {
        cairo_rectangle(cr, 0.4, 2.3, 98.9, 80.2);
        cairo_clip(cr);
    };
    // A Box holds two corners, cairo_rectangle a corner and a size: 0.4 + 98.9 = 99.3 and 2.3 +
    // 80.2 = 82.5. The line with its half width reaches from about 1.3 to 97.2 across and no lower
    // than 79.9, so it fits into the first box and misses the second, which starts at 82.3.
    const ImageLineStroke::Box around{0.4, 2.3, 99.3, 82.5}, beside{0.4, 82.3, 99.3, 92.5};
    expectClose(strokeBoth(line, aroundTheLine, CAIRO_FORMAT_ARGB32, &around), "a box between pixels around the line");
    expectClose(strokeBoth(line,
                           [](cairo_t* cr) {
                               cairo_rectangle(cr, 0.4, 82.3, 98.9, 10.2);
                               cairo_clip(cr);
                           },
                           CAIRO_FORMAT_ARGB32, &beside),
                "a box between pixels beside the line");
    {
        // Unless the caller knows the clip to be one box, cairo must draw it.
        Image image(100, 100);
        aroundTheLine(image.cr);
        setUp(image.cr, line);
        // The same clip was accepted above with the box passed in; without it the stroke must be
        // refused.
        EXPECT_FALSE(ImageLineStroke::tryStroke(image.cr));
    }
    // Moved first: the clip's whole pixels stay whole.
    expectClose(strokeBoth(line, [&](cairo_t* cr) { cairo_translate(cr, 3, -2); twoBoxes(cr); }), "moved boxes");
    // The tolerance of expectClose would let a faint spill past the clip go by, so pixels outside
    // the boxes are compared exactly here.
    Image background(100, 100), byHand(100, 100);
    paintBackground(background.cr);
    paintBackground(byHand.cr);
    twoBoxes(byHand.cr);
    setUp(byHand.cr, line);
    ASSERT_TRUE(ImageLineStroke::tryStroke(byHand.cr));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            // A box from 10 with size 30 covers pixels 10 to 39, hence the half-open ranges.
            const bool inside = (x >= 10 && x < 40 && y >= 10 && y < 40) || (x >= 60 && x < 85 && y >= 50 && y < 90);
            if (!inside) {
                ASSERT_EQ(byHand.at(x, y), background.at(x, y)) << "at (" << x << ", " << y << ")";
            }
        }
}

// Every stroke blends over the result of the one before, on the same two contexts. Small
// differences could add up where the lines cross, yet the tolerance is that of a single line.
TEST(LineStroke, CrossingTranslucentLinesDarkenAsCairosDo)
{
    Image background(100, 100), byCairo(100, 100), byHand(100, 100);
    for (Image* image : {&background, &byCairo, &byHand})
        paintBackground(image->cr);
    for (const LineCase& line : {kLines[0], kLines[6], kLines[2]}) {
        setUp(byCairo.cr, line);
        cairo_stroke(byCairo.cr);
        setUp(byHand.cr, line);
        ASSERT_TRUE(ImageLineStroke::tryStroke(byHand.cr)) << line.name;
    }
    expectClose(compare(byCairo, byHand, background), "three crossing lines");
}

// A refusal must leave no trace: the caller strokes the same path with cairo afterwards, so the
// path has to be intact and no pixel may have changed.
TEST(LineStroke, LeavesToCairoWhatIsNotAPlainLine)
{
    struct Refused {
        const char* name;
        std::function<void(cairo_t*)> prepare;  // run after the line is set up
        cairo_format_t format = CAIRO_FORMAT_ARGB32;
    };
    // Each entry departs from a plain line in one respect, so a failure names the condition that
    // was missed.
    const Refused refused[] = {
        {"dashed", [](cairo_t* cr) { const double dash[] = {4, 2}; cairo_set_dash(cr, dash, 2, 0); }},
        {"round cap", [](cairo_t* cr) { cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); }},
        {"square cap", [](cairo_t* cr) { cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); }},
        {"two segments", [](cairo_t* cr) { cairo_line_to(cr, 10, 90); }},
        {"another operator", [](cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE); }},
        {"no antialiasing", [](cairo_t* cr) { cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); }},
        {"a gradient",
         [](cairo_t* cr) {
             // The context keeps its own reference to the gradient once it is the source, so the
             // one made here is given back at once.
             cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 100, 0);
             cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 0, 0);
             cairo_pattern_add_color_stop_rgb(gradient, 1, 0, 0, 1);
             cairo_set_source(cr, gradient);
             cairo_pattern_destroy(gradient);
         }},
        {"clip between pixels", {}},
        {"an alpha image", {}, CAIRO_FORMAT_A8},
    };
    for (const Refused& r : refused) {
        Image image(100, 100, r.format);
        paintBackground(image.cr);
        cairo_surface_flush(image.surface);
        Image before(100, 100, r.format);
        paintBackground(before.cr);
        // This case is recognised by its name and has an empty `prepare`; renaming it in the table
        // alone would turn it into a plain line, which is not refused.
        if (std::string(r.name) == "clip between pixels") {
            // The clip must hold while the line is offered: set it before the path.
            cairo_rectangle(image.cr, 10.5, 10, 50, 50);
            cairo_clip(image.cr);
            setUp(image.cr, kLines[0]);
        } else {
            setUp(image.cr, kLines[0]);
            if (r.prepare)
                r.prepare(image.cr);
        }
        EXPECT_FALSE(ImageLineStroke::tryStroke(image.cr)) << r.name;
        EXPECT_TRUE(cairo_has_current_point(image.cr)) << r.name << ": the path stays for cairo";
        cairo_surface_flush(image.surface);
        cairo_surface_flush(before.surface);
        // Bytes are compared rather than pixels because the A8 image is among the cases. Stride
        // times 100 rows takes in the whole buffer.
        EXPECT_EQ(std::memcmp(cairo_image_surface_get_data(image.surface), cairo_image_surface_get_data(before.surface),
                              std::size_t(cairo_image_surface_get_stride(image.surface)) * 100),
                  0)
            << r.name << ": nothing drawn";
    }
    // A rotation moves the line off the grid cairo's own way.
    Image rotated(100, 100);
    // Set before the path, so that the points are added already turned.
    cairo_rotate(rotated.cr, 0.3);
    setUp(rotated.cr, kLines[0]);
    EXPECT_FALSE(ImageLineStroke::tryStroke(rotated.cr));
}

// tryStroke takes a clip between pixels only when told that it is one box, so the draw context has
// to keep track of that through clip, save and restore. Wrongly claiming one box would let the
// line run past the circle.
TEST(LineStroke, TheDrawContextKnowsWhenItsClipIsOneBox)
{
    // Through the toolkit's context: a child's bounds between pixels, then clips of other shapes,
    // in and out of saved states. Each line must be cut as cairo cuts it.
    const LineCase& line = kLines[0];
    using Clip = std::function<void(vardun::tavik::IDrawContext&)>;
    const auto circle = [](vardun::tavik::IDrawContext& c) {
        c.arc(vardun::tavik::Point2D(50, 45), 30, 0, 6.283185307179586);
        c.clip();
    };
    const auto box = [](vardun::tavik::IDrawContext& c) { c.clip(vardun::tavik::Rectangle(0.4, 2.3, 98.9, 80.2)); };
    // Reaches from (20.5, 20.5) to (60.7, 51.2) and so cuts the line at edges that lie between
    // pixels.
    const auto smallBox = [](vardun::tavik::IDrawContext& c) { c.clip(vardun::tavik::Rectangle(20.5, 20.5, 40.2, 30.7)); };
    const struct {
        const char* name;
        Clip clip;
    } cases[] = {
        {"a box around the line", box},
        {"a box cutting the line", smallBox},
        {"a circle", circle},
        {"a circle, then a box", [&](vardun::tavik::IDrawContext& c) { circle(c); box(c); }},
        {"a circle saved, then a box",
         [&](vardun::tavik::IDrawContext& c) {
             // Saving does not lift the circle, so the clip is circle and box together and must
             // not be taken for one box.
             circle(c);
             c.save();
             box(c);
         }},
        {"a circle restored away, then a box",
         [&](vardun::tavik::IDrawContext& c) {
             // The restore takes the circle away again, which leaves the box as the only clip.
             c.save();
             circle(c);
             c.restore();
             box(c);
         }},
        {"a box while a path is open",
         [&](vardun::tavik::IDrawContext& c) {
             // The arc is only a pending path and has never been clipped to when the box arrives.
             c.arc(vardun::tavik::Point2D(50, 45), 30, 0, 6.283185307179586);
             box(c);
         }},
    };
    for (const auto& each : cases) {
        auto image = drawing_test::makeImage(100, 100);
        each.clip(*image.context);
        image.context->setStrokeColor(vardun::tavik::ColorRGBA(line.r, line.g, line.b, line.a));
        image.context->setStrokeWidth(line.width);
        image.context->moveTo(vardun::tavik::Point2D(line.x0, line.y0));
        image.context->lineTo(vardun::tavik::Point2D(line.x1, line.y1));
        image.context->stroke();
        // The same through cairo alone.
        auto reference = drawing_test::makeImage(100, 100);
        // The clip goes through the toolkit here as well, so the two pictures differ only in who
        // strokes the line.
        each.clip(*reference.context);
        cairo_t* cr = reference.context->getCairoContext();
        setUp(cr, line);
        cairo_stroke(cr);
        // Copies both results into images that compare can read. The background stays empty, so
        // ink is the line itself: about 128 per fully covered pixel, from the alpha of 0.5.
        Image hand(100, 100), byCairo(100, 100), background(100, 100);
        cairo_set_source_surface(hand.cr, image.surface->getCairoSurface(), 0, 0);
        cairo_paint(hand.cr);
        cairo_set_source_surface(byCairo.cr, reference.surface->getCairoSurface(), 0, 0);
        cairo_paint(byCairo.cr);
        expectClose(compare(byCairo, hand, background), each.name);
    }
}

// The unclipped counterpart of the test above, with cairo drawing straight into its own image.
TEST(LineStroke, TheDrawContextStrokesPlainLinesAsCairoDoes)
{
    // Through the toolkit's context, as every delegate strokes.
    auto image = drawing_test::makeImage(100, 100);
    Image byCairo(100, 100), background(100, 100);
    const LineCase& line = kLines[0];
    image.context->setStrokeColor(vardun::tavik::ColorRGBA(line.r, line.g, line.b, line.a));
    image.context->setStrokeWidth(line.width);
    image.context->moveTo(vardun::tavik::Point2D(line.x0, line.y0));
    image.context->lineTo(vardun::tavik::Point2D(line.x1, line.y1));
    image.context->stroke();
    setUp(byCairo.cr, line);
    cairo_stroke(byCairo.cr);
    Image hand(100, 100);
    cairo_set_source_surface(hand.cr, image.surface->getCairoSurface(), 0, 0);
    cairo_paint(hand.cr);
    expectClose(compare(byCairo, hand, background), "draw context");
}
