/*
 * Checks the cairo drawing context by drawing on small images and reading back pixels, path data
 * and cairo's own state. The tests fall into three groups: state the context keeps beside cairo's
 * (paints, font, dash) must agree with cairo after saves, restores and changes; input that cairo
 * refuses or cannot draw must not put the context into cairo's lasting error state; and geometry,
 * matrices, clips and copies must give exact numbers. Each test makes its own images, so an error
 * or a leftover path in one cannot reach another.
 */
#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"
#include "vardun/tavik/cairo/CairoLinearPattern.h"
#include "vardun/tavik/cairo/CairoSolidPattern.h"
#include "vardun/tavik/cairo/CairoTavikFactory.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace vardun::tavik;
using drawing_test::makeImage;
using drawing_test::pixelAt;

namespace {

// A paint of no cairo kind, as the style's "none" paint is.
class ForeignPattern : public IPattern {
public:
    void setOpacity(double) override {}
    // Full opacity on purpose: when the context does not count this paint as a fill, transparency
    // cannot be the reason.
    double getOpacity() override { return 1.0; }
    void setMatrix(const vardun::math::Matrix&) override {}
    vardun::math::Matrix getMatrix() override { return vardun::math::identity3(); }
    void setExtend(Extend) override {}
    Extend getExtend() override { return Extend::NONE; }
    ColorRGBA getColor() override { return ColorRGBA::NONE_COLOR; }
    Rectangle getBounds() override { return Rectangle(); }
};

// The points of the context's path, in order, flattened to (type, x, y) triples.
std::vector<double> pathPoints(cairo_t* cr)
{
    cairo_path_t* path = cairo_copy_path(cr);
    std::vector<double> out;
    // Cairo stores each element as a header followed by its points, and header.length counts the
    // header too. A curve has length 4, so it steps over three points.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        // Every point repeats its element's type, so one curve adds nine numbers: three triples
        // that all start with the curve type.
        for (int k = 1; k < d->header.length; ++k) {
            out.push_back(d->header.type);
            out.push_back(d[k].point.x);
            out.push_back(d[k].point.y);
        }
        // A close element has no points and would leave no trace; its bare type is added instead
        // of a triple.
        if (d->header.type == CAIRO_PATH_CLOSE_PATH)
            out.push_back(CAIRO_PATH_CLOSE_PATH);
    }
    cairo_path_destroy(path);
    return out;
}

// Doubles, so that the element types can stand among coordinates in the expected vectors.
constexpr double M = CAIRO_PATH_MOVE_TO, L = CAIRO_PATH_LINE_TO, C = CAIRO_PATH_CURVE_TO;

}  // namespace

TEST(DrawContext, NewContextHasNoPaintsAndFillsWithCairoBlack)
{
    auto image = makeImage(10, 10);
    auto& ctx = *image.context;
    EXPECT_FALSE(ctx.isFilled());
    EXPECT_FALSE(ctx.isStroked());
    EXPECT_EQ(ctx.getCurrentFont(), Font("arial", 11.0, Font::Slant::NORMAL, Font::Weight::NORMAL));
    ctx.rect(Rectangle(0, 0, 5, 10));
    // Without a fill paint the preserving fill paints nothing but leaves the rectangle in the path
    // for the plain fill below, which does paint, with cairo's default black.
    ctx.fillPreserve();
    EXPECT_EQ(pixelAt(image.surface, 2, 2).a, 0);
    ctx.fill();
    const auto p = pixelAt(image.surface, 2, 2);
    EXPECT_EQ(p.a, 255);
    EXPECT_EQ(p.r, 0);
    // With no paint set, the reported fill colour is opaque black, the same as what was drawn.
    EXPECT_EQ(ctx.getFillColor(), ColorRGBA(0, 0, 0, 1));
}

TEST(DrawContext, SourceIsSetOnlyWhenTheWantedPaintIsNotAlreadyTheSource)
{
    auto image = makeImage(30, 10);
    auto& ctx = *image.context;
    cairo_t* cr = ctx.getCairoContext();
    ctx.setFillColor(ColorRGBA(1, 0, 0, 1));
    ctx.setStrokeColor(ColorRGBA(0, 0, 1, 1));
    ctx.rect(Rectangle(0, 0, 10, 10));
    ctx.fill();
    // A run of fills keeps the source: a source slipped in behind the context's back is used.
    cairo_set_source_rgb(cr, 0, 1, 0);
    ctx.rect(Rectangle(10, 0, 10, 10));
    ctx.fill();
    // Green here shows that the second fill did not set the red paint again.
    EXPECT_EQ(pixelAt(image.surface, 15, 5).g, 255);
    // A stroke in between makes the next fill set the fill paint again.
    ctx.moveTo(Point2D(0, 0));
    // The path is a lone point, so nothing visible is stroked, but the stroke paint becomes
    // cairo's source.
    ctx.stroke();
    ctx.rect(Rectangle(20, 0, 10, 10));
    ctx.fill();
    const auto p = pixelAt(image.surface, 25, 5);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
}

// A colour set again keeps the paint the context holds only when that is the context's own paint of
// the colour: after a stroke, after a caller's paint of the colour (made faint before or after the
// colour was set), after a gradient, the next fill shows the colour set.
TEST(DrawContext, AColourSetAgainFillsWithThatColourWhateverThePaintHeldBefore)
{
    const ColorRGBA red(1, 0, 0, 1), blue(0, 0, 1, 1);
    struct Case {
        const char* name;
        // before prepares the context, then red is set, then afterSet may still change a paint
        // that the caller holds. Cases without a late change use the empty default.
        std::function<void(CairoDrawContext&)> before;
        std::function<void()> afterSet = [] {};
    };
    // Created outside the case so that two lambdas share it: one hands it to the context, the
    // other fades it after the colour was set.
    const auto caller = std::make_shared<CairoSolidPattern>(red);
    const std::vector<Case> cases = {
        {"the same colour", [&](CairoDrawContext& c) { c.setFillColor(red); }},
        {"a stroke in another colour", [&](CairoDrawContext& c) {
             c.setFillColor(red);
             c.setStrokeColor(blue);
             c.moveTo(Point2D(0, 0));
             c.lineTo(Point2D(1, 0));
             c.stroke();
         }},
        {"a paint of the colour made faint", [&](CairoDrawContext& c) {
             auto own = std::make_shared<CairoSolidPattern>(red);
             c.setFillPattern(own);
             // The held paint still has the colour red but is faint; comparing colours alone would
             // wrongly keep it.
             own->setOpacity(0.3);
         }},
        {"a caller's paint of the colour, made faint after the colour was set",
         [&](CairoDrawContext& c) { c.setFillPattern(caller); }, [&] { caller->setOpacity(0.3); }},
        {"a gradient", [&](CairoDrawContext& c) {
             c.setFillPattern(std::make_shared<CairoLinearPattern>(Point2D(0, 0), Point2D(10, 0)));
         }},
        {"another colour", [&](CairoDrawContext& c) { c.setFillColor(blue); }},
    };
    for (const Case& test : cases) {
        auto image = makeImage(10, 10);
        test.before(*image.context);
        image.context->setFillColor(red);
        test.afterSet();
        image.context->rect(Rectangle(0, 0, 10, 10));
        image.context->fill();
        const auto p = pixelAt(image.surface, 5, 5);
        EXPECT_EQ(p.r, 255) << test.name;
        EXPECT_EQ(p.b, 0) << test.name;
        // Alpha tells a faint paint from a full one: at opacity 0.3 it would be about 77 instead
        // of 255.
        EXPECT_EQ(p.a, 255) << test.name;
        EXPECT_EQ(image.context->getFillColor(), red) << test.name;
    }
}

TEST(DrawContext, RelativeOperationsOnAnEmptyPath)
{
    auto image = makeImage(10, 10);
    auto& ctx = *image.context;
    // An empty path reports 0,0 as its current point; hasCurrentPoint tells that apart from a real
    // point at the origin.
    EXPECT_EQ(ctx.getCurrentPoint(), Point2D(0, 0));
    EXPECT_FALSE(ctx.hasCurrentPoint());
    // Cairo itself raises an error for relative operations without a current point. The context
    // starts from 0,0 instead, so the offset 3,4 becomes an absolute position.
    ctx.relMoveTo(Point2D(3, 4));
    EXPECT_EQ(pathPoints(ctx.getCairoContext()), (std::vector<double>{M, 3, 4}));
    cairo_new_path(ctx.getCairoContext());
    ctx.relLineTo(Point2D(3, 4));
    EXPECT_EQ(ctx.getCurrentPoint(), Point2D(3, 4));
    cairo_new_path(ctx.getCairoContext());
    // The curve first puts a move to 0,0 into the path, which is why the expected data begin with
    // M.
    ctx.relCurveTo(Point2D(1, 1), Point2D(2, 2), Point2D(3, 0));
    EXPECT_EQ(pathPoints(ctx.getCairoContext()), (std::vector<double>{M, 0, 0, C, 1, 1, C, 2, 2, C, 3, 0}));
    cairo_new_path(ctx.getCairoContext());
    ctx.relQuadTo(Point2D(3, 3), Point2D(6, 0));
    EXPECT_EQ(pathPoints(ctx.getCairoContext()), (std::vector<double>{M, 0, 0, C, 2, 2, C, 4, 2, C, 6, 0}));
}

// A quadratic control Q between P0 and P1 becomes P0 + 2/3(Q - P0) and P1 + 2/3(Q - P1). For 0,0
// with 3,3 and 6,0 that gives 2,2 and 4,2.
TEST(DrawContext, QuadraticCurveBecomesACubicWithTwoThirdControls)
{
    auto image = makeImage(10, 10);
    auto& ctx = *image.context;
    ctx.moveTo(Point2D(0, 0));
    ctx.quadTo(Point2D(3, 3), Point2D(6, 0));
    const auto pts = pathPoints(ctx.getCairoContext());
    // One move triple and three curve triples make 12 numbers; index 3 is the first curve type, so
    // the control points sit at 4,5 and 7,8 and the end at 10,11.
    ASSERT_EQ(pts.size(), 12u);
    EXPECT_DOUBLE_EQ(pts[4], 2);
    EXPECT_DOUBLE_EQ(pts[5], 2);
    EXPECT_DOUBLE_EQ(pts[7], 4);
    EXPECT_DOUBLE_EQ(pts[8], 2);
    EXPECT_DOUBLE_EQ(pts[10], 6);
}

TEST(DrawContext, RestoreWithoutSaveRaisesAndTheErrorSticks)
{
    auto image = makeImage(10, 10);
    try {
        image.context->restore();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cairo_restore() without matching cairo_save()");
    }
    // A cairo context that has met an error stays in it. Adding the rectangle raises nothing; the
    // next fill does.
    image.context->rect(Rectangle(0, 0, 1, 1));
    EXPECT_THROW(image.context->fill(), std::runtime_error);
}

TEST(DrawContext, ATransformationCairoRefusesHidesDrawingUntilTheRestore)
{
    vardun::math::Matrix singular = vardun::math::identity3();
    // A zero first row makes the determinant 0, so the matrix cannot be inverted. The other matrix
    // is regular but has an infinite y translation.
    singular(0, 0) = 0.0;
    singular(0, 1) = 0.0;
    vardun::math::Matrix notFinite = vardun::math::identity3();
    notFinite(1, 2) = std::numeric_limits<double>::infinity();
    const std::function<void(IDrawContext&)> refused[] = {
        [](IDrawContext& c) { c.scale(Point2D(0, 1)); },
        [](IDrawContext& c) { c.scale(Point2D(std::nan(""), 1)); },
        [](IDrawContext& c) { c.translate(Point2D(std::numeric_limits<double>::infinity(), 0)); },
        [&](IDrawContext& c) { c.transform(singular); },
        [&](IDrawContext& c) { c.setMatrix(notFinite); },
    };
    for (const auto& apply : refused) {
        auto image = makeImage(10, 10);
        auto& ctx = *image.context;
        ctx.setFillColor(ColorRGBA(1, 0, 0, 1));
        // The refused step lies between save and restore because the restore is what ends the
        // hiding.
        ctx.save();
        // A valid shift first, so the refused step meets a matrix that is no longer the identity.
        ctx.translate(Point2D(1, 1));
        apply(ctx);
        ctx.rect(Rectangle(0, 0, 10, 10));
        ASSERT_NO_THROW(ctx.fill());
        // While the transformation is refused, the fill must neither throw nor paint with the last
        // valid matrix.
        EXPECT_EQ(pixelAt(image.surface, 5, 5).a, 0);
        ASSERT_NO_THROW(ctx.restore());
        ctx.rect(Rectangle(0, 0, 10, 10));
        ASSERT_NO_THROW(ctx.fill());
        EXPECT_EQ(pixelAt(image.surface, 5, 5).r, 255);
        // Had the bad matrix reached cairo, its error would have outlasted the restore.
        EXPECT_EQ(cairo_status(image.context->getCairoContext()), CAIRO_STATUS_SUCCESS);
    }
}

TEST(DrawContext, DashesCairoRefusesDrawThePlainLine)
{
    // Lists that are all zero, contain a negative length or contain a value that is not finite;
    // one bad entry spoils the whole list, as in 4, -1, 3.
    const std::vector<double> refused[] = {{0}, {0, 0}, {4, -1, 3}, {-2}, {std::nan("")}, {2, std::numeric_limits<double>::infinity()}};
    for (const auto& lengths : refused) {
        auto image = makeImage(40, 10);
        auto& ctx = *image.context;
        ctx.setStrokeColor(ColorRGBA(1, 0, 0, 1));
        // A width of 4 around y 5 covers rows 3 to 6, so the sampled row 5 is fully painted
        // wherever the line has no gap.
        ctx.setStrokeWidth(4);
        ASSERT_NO_THROW(ctx.setDash(std::make_shared<Dash>(Dash{lengths, 0})));
        ctx.moveTo(Point2D(0, 5));
        ctx.lineTo(Point2D(40, 5));
        ASSERT_NO_THROW(ctx.stroke());
        for (int x = 1; x < 40; x += 3)
            EXPECT_EQ(pixelAt(image.surface, x, 5).r, 255) << "x " << x;
    }
}

// Values a style document can give that cairo takes but cannot draw: an arc's radius or span that
// keeps cairo_arc going for ever (or a NaN angle, which aborts on cairo's assertion), a line width
// or font size past what cairo and FreeType hold, a gradient stretched past pixman's fixed point.
// Each is skipped; the context keeps drawing.
TEST(DrawContext, ValuesCairoCannotDrawAreSkippedAndTheRestDraws)
{
    constexpr double kHuge = 1e308;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // apply feeds in the bad value, and check then looks for what must be left: an untouched
    // setting or an empty path.
    struct Case {
        const char* what;
        std::function<void(IDrawContext&)> apply;
        std::function<void(IDrawContext&)> check;
    };
    // An empty path has zero extents, so this proves that the refused figure added nothing.
    const auto noPath = [](IDrawContext& c) { EXPECT_EQ(c.pathExtents(), Rectangle(0, 0, 0, 0)); };
    // 4 is the width set before every case, and 11 in sizeKept is the size a new context starts
    // with.
    const auto widthKept = [](IDrawContext& c) { EXPECT_EQ(c.getStrokeWidth(), 4); };
    const auto sizeKept = [](IDrawContext& c) { EXPECT_EQ(c.getCurrentFont().size, 11); };
    const auto stretchedPaint = [](double factor) {
        auto paint = std::make_shared<CairoLinearPattern>(Point2D(0, 0), Point2D(10, 0));
        paint->addColorStop(ColorRGBA(0, 0, 1, 1), 0);
        paint->addColorStop(ColorRGBA(0, 1, 0, 1), 1);
        vardun::math::Matrix m = vardun::math::identity3();
        // A factor of 1 leaves the gradient as it is, which lets the scale of the context do the
        // stretching in the last case.
        m(0, 0) = m(1, 1) = factor;
        paint->setMatrix(m);
        return paint;
    };
    const std::vector<Case> cases = {
        {"arc radius 1e308", [&](IDrawContext& c) { c.arc(Point2D(5, 5), kHuge, 0, 6.28); }, noPath},
        {"arc radius inf", [&](IDrawContext& c) { c.arcNegative(Point2D(5, 5), inf, 0, -6.28); }, noPath},
        {"arc radius NaN", [&](IDrawContext& c) { c.arc(Point2D(5, 5), nan, 0, 6.28); }, noPath},
        {"arc span 1e308", [&](IDrawContext& c) { c.arc(Point2D(5, 5), 3, 0, kHuge); }, noPath},
        {"arc span 1e5", [&](IDrawContext& c) { c.arcNegative(Point2D(5, 5), 3, 0, -1e5); }, noPath},
        {"arc angle NaN", [&](IDrawContext& c) { c.arc(Point2D(5, 5), 3, nan, 1); }, noPath},
        {"arc in scale 1e150",
         [&](IDrawContext& c) {
             c.save();
             // The radius of 10 is harmless by itself; under this scale it is 1e151 on the device,
             // so the limit has to take the transformation into account.
             c.scale(Point2D(1e150, 1e150));
             c.arc(Point2D(0, 0), 10, 0, 6.28);
             c.restore();
         },
         noPath},
        {"corner radius 1e308", [&](IDrawContext& c) { c.rect(Rectangle(0, 0, 10, 10), kHuge); },
         [](IDrawContext& c) { EXPECT_TRUE(c.inFill(Point2D(0.2, 0.2))) << "a square corner"; }},
        {"line width 1e308", [&](IDrawContext& c) { c.setStrokeWidth(kHuge); }, widthKept},
        {"line width NaN", [&](IDrawContext& c) { c.setStrokeWidth(nan); }, widthKept},
        {"font size 1e308", [&](IDrawContext& c) { c.setFontSize(kHuge); }, sizeKept},
        {"font NaN",
         [&](IDrawContext& c) { c.setFont(Font("arial", nan, Font::Slant::NORMAL, Font::Weight::BOLD)); },
         [](IDrawContext& c) {
             // Just the size is refused: the rest of the font, here the bold weight, is taken
             // over.
             EXPECT_EQ(c.getCurrentFont().size, 11);
             EXPECT_EQ(c.getCurrentFont().weight, Font::Weight::BOLD);
         }},
        {"font size 1e6", [&](IDrawContext& c) { c.setFontSize(1e6); }, sizeKept},
        {"text in scale 1e4",
         [&](IDrawContext& c) {
             c.save();
             c.scale(Point2D(1e4, 1e4));
             c.moveTo(Point2D(0, 1));
             // The default size 11 becomes 110000 device pixels here, so measuring gives 0 and the
             // text path stays out, without an error.
             EXPECT_EQ(c.getTextExtents("Hx").width, 0);
             EXPECT_EQ(c.getFontAscent(), 0);
             c.textPath("Hx");
             c.fill();
             c.restore();
         },
         [](IDrawContext&) {}},
        {"gradient stretched 1e5",
         [&](IDrawContext& c) {
             // The fill paints nothing but still uses up its path, which noPath checks.
             c.setFillPattern(stretchedPaint(1e5));
             c.rect(Rectangle(0, 0, 10, 10));
             c.fill();
         },
         noPath},
        {"gradient under scale 1e-5",
         [&](IDrawContext& c) {
             c.save();
             // The same stretch by another route: the paint is plain, but one device pixel now
             // spans 1e5 units of it. The rectangle of 1e6 units is 10 pixels on the device.
             c.scale(Point2D(1e-5, 1e-5));
             c.setStrokePattern(stretchedPaint(1));
             c.rect(Rectangle(0, 0, 1e6, 1e6));
             // Both stroke variants are tried; the first has to keep the path and the second to
             // clear it.
             c.strokePreserve();
             c.stroke();
             c.restore();
         },
         noPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = makeImage(20, 20);
        auto& ctx = *image.context;
        ctx.setStrokeWidth(4);
        ASSERT_NO_THROW(c.apply(ctx));
        c.check(ctx);
        ctx.newSubPath();
        ctx.setFillColor(ColorRGBA(1, 0, 0, 1));
        // The corner radius case leaves its 10 by 10 square in the path, so the trial figure
        // starts at 12,12, clear of it.
        ctx.rect(Rectangle(12, 12, 8, 8));
        ASSERT_NO_THROW(ctx.fill());
        EXPECT_EQ(pixelAt(image.surface, 15, 15).r, 255);
        EXPECT_EQ(cairo_status(ctx.getCairoContext()), CAIRO_STATUS_SUCCESS);
    }
    // What still fits draws as before: a large but drawable radius, a wide line, a rounded corner.
    auto image = makeImage(20, 20);
    // The limits differ by quantity: 1e6 was refused as a font size above but is a valid stroke
    // width and arc radius.
    auto& ctx = *image.context;
    ctx.setStrokeWidth(1e6);
    EXPECT_EQ(ctx.getStrokeWidth(), 1e6);
    ctx.arc(Point2D(5, 5), 1e6, 0, 1);
    EXPECT_NE(ctx.pathExtents(), Rectangle(0, 0, 0, 0));
}

TEST(DrawContext, SaveAndRestoreBringBackPaintsFontAndDash)
{
    auto image = makeImage(10, 10);
    auto& ctx = *image.context;
    auto gradient = std::make_shared<CairoLinearPattern>(Point2D(0, 0), Point2D(10, 0));
    auto dash = std::make_shared<Dash>(Dash{{2, 3}, 1});
    ctx.setFillPattern(gradient);
    ctx.setStrokeColor(ColorRGBA(0, 0, 1, 1));
    ctx.setDash(dash);
    ctx.save();
    ctx.setFillColor(ColorRGBA(1, 0, 0, 1));
    ctx.setStrokeColor(ColorRGBA(0, 1, 0, 1));
    ctx.setFontSize(30);
    ctx.setDash(nullptr);
    // Cairo restores its own state; the paints, font and dash that the context keeps beside it
    // must come back in step.
    ctx.restore();
    EXPECT_EQ(ctx.getFillColor(), ColorRGBA(0, 0, 0, 1));  // the gradient is back: not a solid colour
    EXPECT_TRUE(ctx.isFilled());
    EXPECT_EQ(ctx.getStrokeColor(), ColorRGBA(0, 0, 1, 1));
    EXPECT_EQ(ctx.getCurrentFont().size, 11.0);
    // Compares pointers: the very dash object set before the save is back, not an equal copy.
    EXPECT_EQ(ctx.getDash(), dash);
}

namespace {

// The font cairo holds, read back from cairo itself.
Font heldFont(cairo_t* cr)
{
    // Cairo keeps ownership of the face it returns here, so it is not destroyed.
    cairo_font_face_t* face = cairo_get_font_face(cr);
    cairo_matrix_t matrix;
    cairo_get_font_matrix(cr, &matrix);
    // The font size is read from the x scale of the font matrix. The casts rely on Font's slant
    // and weight having the same numeric values as cairo's.
    return Font(cairo_toy_font_face_get_family(face), matrix.xx,
                static_cast<Font::Slant>(cairo_toy_font_face_get_slant(face)),
                static_cast<Font::Weight>(cairo_toy_font_face_get_weight(face)));
}

}  // namespace

TEST(DrawContext, CairoHoldsTheFontTheContextReportsWhateverTheOrderOfChanges)
{
    auto image = makeImage(10, 10);
    auto& ctx = *image.context;
    const Font plain("arial", 11.0, Font::Slant::NORMAL, Font::Weight::NORMAL);
    const Font bold("serif", 20.0, Font::Slant::ITALIC, Font::Weight::BOLD);
    // All steps run on one context, and each starts from the state the one before left, so their
    // order is part of the test. After the restore in the fourth step cairo holds the bold serif
    // again; a context that still remembered the plain font would skip or misjudge the next
    // changes.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"the font it starts with, set again", [&] { ctx.setFont(plain); }},
        {"another font", [&] { ctx.setFont(bold); }},
        {"the same font again", [&] { ctx.setFont(bold); }},
        {"a font set and taken back by a restore", [&] { ctx.save(), ctx.setFont(plain), ctx.restore(); }},
        {"the font of before the restore, set again", [&] { ctx.setFont(bold); }},
        {"the font taken back, set", [&] { ctx.setFont(plain); }},
        {"only a size", [&] { ctx.setFontSize(30.0); }},
        {"the font with that size", [&] { ctx.setFont(Font("arial", 30.0, Font::Slant::NORMAL, Font::Weight::NORMAL)); }},
        {"the first font", [&] { ctx.setFont(plain); }},
        {"only a family, then the first font", [&] { ctx.setFontFace("serif"), ctx.setFont(plain); }},
        {"only a weight, then the first font", [&] { ctx.setFontWeight(Font::Weight::BOLD), ctx.setFont(plain); }},
        {"only a slant, then the first font", [&] { ctx.setFontSlant(Font::Slant::ITALIC), ctx.setFont(plain); }},
        {"the family, weight and slant it holds", [&] {
             ctx.setFontFace("arial"), ctx.setFontWeight(Font::Weight::NORMAL), ctx.setFontSlant(Font::Slant::NORMAL);
         }},
        {"each part changed under a save, then restored", [&] {
             ctx.save(), ctx.setFontFace("serif"), ctx.setFontWeight(Font::Weight::BOLD);
             ctx.setFontSlant(Font::Slant::ITALIC), ctx.restore();
         }},
        {"then the parts of the font of before the restore", [&] {
             ctx.setFontFace("serif"), ctx.setFontWeight(Font::Weight::BOLD), ctx.setFontSlant(Font::Slant::ITALIC);
         }},
        {"and the first font", [&] { ctx.setFont(plain); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        // The font read from cairo is compared with the one the context reports, so a skipped
        // update shows up at the step that caused it.
        const Font held = heldFont(ctx.getCairoContext());
        const Font said = ctx.getCurrentFont();
        EXPECT_EQ(held.family, said.family) << what;
        EXPECT_EQ(held.size, said.size) << what;
        EXPECT_EQ(held.slant, said.slant) << what;
        EXPECT_EQ(held.weight, said.weight) << what;
    }
    EXPECT_EQ(ctx.getCurrentFont().family, "arial");
    EXPECT_EQ(ctx.getCurrentFont().weight, Font::Weight::NORMAL);
}

TEST(DrawContext, DashOffsetAndSwitchingOff)
{
    auto image = makeImage(10, 10);
    auto& ctx = *image.context;
    cairo_t* cr = ctx.getCairoContext();
    ctx.setDash(std::make_shared<Dash>(Dash{{4, 2}, 3}));
    // Must be fatal: cairo_get_dash writes as many lengths as the count says, and the array has
    // room for two.
    ASSERT_EQ(cairo_get_dash_count(cr), 2);
    double lengths[2], offset = 0;
    cairo_get_dash(cr, lengths, &offset);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(lengths[1], 2);

    // A dash without lengths turns dashing off in cairo, yet the context still reports the object
    // it was given.
    auto empty = std::make_shared<Dash>();
    ctx.setDash(empty);
    EXPECT_EQ(cairo_get_dash_count(cr), 0);
    EXPECT_EQ(ctx.getDash(), empty);
    ctx.setDash(std::make_shared<Dash>(Dash{{4, 2}, 3}));
    ctx.disableDash();
    EXPECT_EQ(cairo_get_dash_count(cr), 0);
    // Disabling clears the pattern in cairo but keeps the dash object; setting nullptr below drops
    // both.
    EXPECT_EQ(ctx.getDash()->offset, 3);
    ctx.setDash(nullptr);
    EXPECT_EQ(cairo_get_dash_count(cr), 0);
    EXPECT_EQ(ctx.getDash(), nullptr);
}

TEST(DrawContext, ForeignOrTransparentPaintsDoNotCountAsFillOrStroke)
{
    auto image = makeImage(10, 10);
    auto& ctx = *image.context;
    ctx.setFillPattern(std::make_shared<ForeignPattern>());
    ctx.setStrokePattern(std::make_shared<ForeignPattern>());
    EXPECT_FALSE(ctx.isFilled());
    EXPECT_FALSE(ctx.isStroked());
    auto solid = std::make_shared<CairoSolidPattern>(ColorRGBA(1, 0, 0, 1));
    ctx.setFillPattern(solid);
    EXPECT_TRUE(ctx.isFilled());
    // The opacity is changed on the paint after it was handed over, so isFilled has to ask the
    // paint when called.
    solid->setOpacity(0.0);
    EXPECT_FALSE(ctx.isFilled());
    ctx.setFillPattern(std::make_shared<CairoLinearPattern>(Point2D(0, 0), Point2D(1, 0)));
    // A gradient has no single colour, and opaque black is reported in its place.
    EXPECT_EQ(ctx.getFillColor(), ColorRGBA(0, 0, 0, 1));
}

TEST(DrawContext, DrawingASurfaceKeepsTheFillPattern)
{
    auto picture = makeImage(10, 10);
    picture.context->setFillColor(ColorRGBA(0, 0, 1, 1));
    picture.context->rect(Rectangle(0, 0, 10, 10));
    picture.context->fill();

    auto image = makeImage(20, 10);
    auto& ctx = *image.context;
    auto gradient = std::make_shared<CairoLinearPattern>(Point2D(0, 0), Point2D(20, 0));
    // Both stops are red, so the fill is red at any x and the test does not depend on the
    // gradient's position.
    gradient->addColorStop(ColorRGBA(1, 0, 0, 1), 0);
    gradient->addColorStop(ColorRGBA(1, 0, 0, 1), 1);
    ctx.setFillPattern(gradient);
    // Painting a surface replaces cairo's source. The fill after it must set the gradient again,
    // or the pixel at 15,5 would not be red.
    ctx.drawSurface(picture.surface, 1.0);
    EXPECT_EQ(pixelAt(image.surface, 5, 5).b, 255);
    ctx.rect(Rectangle(10, 0, 10, 10));
    ctx.fill();
    const auto p = pixelAt(image.surface, 15, 5);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.b, 0);
    ctx.drawSurface(nullptr, 1.0);  // nothing, no error
    ctx.drawSurface(picture.surface, 0.5);
    // The picture is 10 wide, so half-opaque painting at the origin must leave x 15 as opaque as
    // it was.
    EXPECT_EQ(pixelAt(image.surface, 15, 5).a, 255);
}

TEST(DrawContext, CloneCopiesStateButNotTheTransformation)
{
    auto source = makeImage(20, 20);
    auto target = makeImage(20, 20);
    auto& src = *source.context;
    // Set before the clip, so the clip given as 2,3 lies at 7,8 on the source's device. The target
    // must report it at 2,3 in its own coordinates.
    src.translate(Point2D(5, 5));
    src.clip(Rectangle(2, 3, 10, 10));
    src.setFillColor(ColorRGBA(0, 1, 0, 1));
    src.setStrokeWidth(4);
    src.setLineCap(IDrawContext::LineCapStyle::ROUND);
    src.setLineJoin(IDrawContext::LineJoin::BEVEL);
    src.setFillRule(IDrawContext::FillRule::EVEN_ODD);
    src.setMiterLimit(3);
    src.setFont(Font("arial", 20, Font::Slant::ITALIC, Font::Weight::BOLD));
    // The state goes from src into the context passed as argument.
    src.clone(target.context);
    auto& dst = *target.context;
    EXPECT_EQ(dst.clipExtents(), Rectangle(2, 3, 10, 10));
    EXPECT_EQ(dst.getFillColor(), ColorRGBA(0, 1, 0, 1));
    EXPECT_EQ(dst.getStrokeWidth(), 4);
    EXPECT_EQ(dst.getLineCap(), IDrawContext::LineCapStyle::ROUND);
    EXPECT_EQ(dst.getLineJoin(), IDrawContext::LineJoin::BEVEL);
    EXPECT_EQ(dst.getFillRule(), IDrawContext::FillRule::EVEN_ODD);
    EXPECT_EQ(dst.getMiterLimit(), 3);
    EXPECT_EQ(dst.getCurrentFont(), Font("arial", 20, Font::Slant::ITALIC, Font::Weight::BOLD));
    vardun::math::Matrix m = vardun::math::identity3();
    dst.getMatrix(m);
    // Entry 0,2 is the x translation; the 5 of the source must not have arrived.
    EXPECT_EQ(m(0, 2), 0);
}

TEST(DrawContext, MatricesUseTheRowMajorLayoutAndIgnoreOtherSizes)
{
    auto image = makeImage(10, 10);
    auto& ctx = *image.context;
    ctx.translate(Point2D(10, 20));
    // Filled with 9 so that an entry getMatrix does not write would stand out, including those of
    // the constant bottom row.
    vardun::math::Matrix m(3, 3, 9.0);
    ctx.getMatrix(m);
    const double expected[3][3] = {{1, 0, 10}, {0, 1, 20}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m(r, c), expected[r][c]);
    // A matrix that is not 3x3 is left as it was, which the 9 shows.
    vardun::math::Matrix small(2, 2, 9.0);
    ctx.getMatrix(small);
    EXPECT_EQ(small(0, 0), 9.0);

    vardun::math::Matrix shear = vardun::math::identity3();
    shear(0, 1) = 2;  // xy: x' = x + 2y
    ctx.identityMatrix();
    ctx.transform(shear);
    // The 2x3 zero matrix must be ignored; applied, it would flatten everything to one point.
    ctx.transform(vardun::math::Matrix(2, 3, 0.0));
    Point2D p(1, 1);
    ctx.userToDevice(p);
    // 1,1 under the shear gives x = 1 + 2*1 = 3 and leaves y at 1; the inverse brings it back.
    EXPECT_EQ(p, Point2D(3, 1));
    ctx.deviceToUser(p);
    EXPECT_EQ(p, Point2D(1, 1));
    ctx.setMatrix(vardun::math::identity3());
    Point2D d(2, 2);
    ctx.scale(Point2D(2, 3));
    // A distance is scaled without any translation: 2,2 under scale 2,3 becomes 4,6.
    ctx.userToDeviceDistance(d);
    EXPECT_EQ(d, Point2D(4, 6));
}

TEST(DrawContext, TextThatIsNotUtf8IsDrawnAsLatin1AndLeavesTheContextUsable)
{
    auto image = makeImage(60, 20);
    auto& ctx = *image.context;
    ctx.setFillColor(ColorRGBA(0, 0, 0, 1));
    // The lone byte e9 is not valid UTF-8 but is the accented e in Latin-1, so both strings must
    // come out equally wide.
    const auto latin1 = ctx.getTextExtents("caf\xe9");
    const auto utf8 = ctx.getTextExtents("caf\xc3\xa9");
    EXPECT_GT(latin1.width, 0);
    EXPECT_EQ(latin1.xAdvance, utf8.xAdvance);
    ctx.moveTo(Point2D(2, 15));
    // Neither byte can occur in UTF-8. Handed to cairo unchanged, they would put the context into
    // a lasting error, which the fill and the status check below would show.
    EXPECT_NO_THROW(ctx.textPath("\xff\xfe"));
    EXPECT_NO_THROW(ctx.fill());
    ctx.setFillColor(ColorRGBA(1, 0, 0, 1));
    ctx.rect(Rectangle(50, 0, 10, 10));
    ctx.fill();
    EXPECT_EQ(pixelAt(image.surface, 55, 5).r, 255);
    EXPECT_EQ(cairo_status(ctx.getCairoContext()), CAIRO_STATUS_SUCCESS);
}

TEST(DrawContext, TextExtentsStartAtTheCurrentPoint)
{
    auto image = makeImage(10, 10);
    auto& ctx = *image.context;
    // Measured before any current point is set, so these extents are relative to the text's
    // origin.
    const auto e = ctx.getTextExtents("Hx");
    ctx.moveTo(Point2D(100, 50));
    const Rectangle r = ctx.textExtents("Hx");
    // textExtents adds the current point to the bearings. yBearing is negative for glyphs above
    // the baseline, so the box starts above y 50.
    EXPECT_EQ(r, Rectangle(100 + e.xBearing, 50 + e.yBearing, e.width, e.height));
    EXPECT_GT(ctx.getFontAscent(), 5);
}

TEST(DrawContext, ZeroSizedFiguresDrawNothingAndLeaveTheContextUsable)
{
    auto image = makeImage(20, 20);
    auto& ctx = *image.context;
    ctx.setFillColor(ColorRGBA(1, 0, 0, 1));
    ctx.arc(Point2D(10, 10), 0, 0, 6.283185307179586);
    ctx.fill();
    // Start and end coincide, so the gradient has no direction; filling with it must not raise an
    // error, and what it paints is left open.
    auto zeroLine = std::make_shared<CairoLinearPattern>(Point2D(5, 5), Point2D(5, 5));
    zeroLine->addColorStop(ColorRGBA(0, 0, 1, 1), 0);
    zeroLine->addColorStop(ColorRGBA(0, 1, 0, 1), 1);
    ctx.setFillPattern(zeroLine);
    ctx.rect(Rectangle(0, 0, 10, 10));
    EXPECT_NO_THROW(ctx.fill());
    ctx.setFillColor(ColorRGBA(1, 0, 0, 1));
    ctx.rect(Rectangle(10, 10, 10, 10));
    ctx.fill();
    // Pixel 15,15 lies in the second rectangle, outside the one filled with the degenerate
    // gradient.
    EXPECT_EQ(pixelAt(image.surface, 15, 15).r, 255);
}

TEST(DrawContext, PathCopiesAndExtents)
{
    auto image = makeImage(20, 20);
    auto& ctx = *image.context;
    ctx.rect(Rectangle(2, 3, 4, 5));
    EXPECT_EQ(ctx.pathExtents(), Rectangle(2, 3, 4, 5));
    EXPECT_TRUE(ctx.inFill(Point2D(3, 4)));
    EXPECT_FALSE(ctx.inFill(Point2D(10, 10)));
    // The copy is independent of the context: the fill clears the current path, and appending the
    // copy brings back the same extents.
    auto copy = ctx.copyPath();
    ctx.fill();
    EXPECT_EQ(ctx.pathExtents(), Rectangle(0, 0, 0, 0));
    ctx.appendPath(copy);
    EXPECT_EQ(ctx.pathExtents(), Rectangle(2, 3, 4, 5));
    ctx.appendPath(std::make_shared<Path>());  // not a cairo copy: ignored
    EXPECT_EQ(ctx.pathExtents(), Rectangle(2, 3, 4, 5));
    // The clip takes its area from the path just appended; resetting it opens the full 20x20 image
    // again.
    ctx.clip();
    EXPECT_EQ(ctx.clipExtents(), Rectangle(2, 3, 4, 5));
    ctx.resetClip();
    EXPECT_EQ(ctx.clipExtents(), Rectangle(0, 0, 20, 20));
}

TEST(DrawContext, RoundedRectangleRoundsItsCorners)
{
    auto image = makeImage(40, 40);
    auto& ctx = *image.context;
    ctx.rect(Rectangle(0, 0, 40, 40), 10);
    ctx.fill();
    // With radius 10 the corner's centre is 10,10. The middle of pixel 0,0 is about 13.4 away and
    // stays empty, while that of pixel 5,5 is about 6.4 away and is painted.
    EXPECT_EQ(pixelAt(image.surface, 0, 0).a, 0);
    EXPECT_EQ(pixelAt(image.surface, 39, 39).a, 0);
    EXPECT_EQ(pixelAt(image.surface, 20, 0).a, 255);
    EXPECT_EQ(pixelAt(image.surface, 5, 5).a, 255);
}

TEST(DrawContext, CopyingAnAreaKeepsTheDestinationsPathAndSource)
{
    auto source = makeImage(10, 10);
    source.context->setFillColor(ColorRGBA(0, 0, 1, 1));
    source.context->rect(Rectangle(0, 0, 10, 10));
    source.context->fill();

    auto target = makeImage(40, 10);
    auto& dst = *target.context;
    dst.setFillColor(ColorRGBA(1, 0, 0, 1));
    dst.rect(Rectangle(0, 0, 1, 1));
    dst.fill();  // the fill paint is now cairo's source
    // An unfinished triangle that must survive the copy, since copying an area needs a path and
    // source of its own on the same cairo context.
    dst.moveTo(Point2D(30, 0));
    dst.lineTo(Point2D(40, 0));
    dst.lineTo(Point2D(40, 10));
    // The 5x5 area lands on x 10 to 14 and y 2 to 6, so pixel 12,4 is blue and 16,4 stays empty.
    source.context->copyAreaTo(target.context, Rectangle(2, 2, 5, 5), Point2D(10, 2));
    EXPECT_EQ(pixelAt(target.surface, 12, 4).b, 255);
    EXPECT_EQ(pixelAt(target.surface, 16, 4).a, 0);
    EXPECT_EQ(dst.getCurrentPoint(), Point2D(40, 10));
    // Fills the triangle left from before the copy. Pixel 38,5 lies inside it, and red there shows
    // that the fill paint is back in use instead of the copied picture.
    dst.fill();
    const auto p = pixelAt(target.surface, 38, 5);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.b, 0);

    auto whole = makeImage(10, 10);
    source.context->copyTo(whole.context);
    EXPECT_EQ(pixelAt(whole.surface, 9, 9).b, 255);
}
