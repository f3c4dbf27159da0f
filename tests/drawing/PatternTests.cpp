/*
 * Checks the cairo-backed patterns through their getters and, for the surface pattern, through
 * painted pixels. The common thread is opacity: a solid colour takes it as its alpha, a gradient
 * multiplies it into the original alpha of its stops, and a surface pattern stores it without
 * effect on painting. The gradient tests share twoStopGradient and read the result back with
 * alphas.
 */
#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"
#include "vardun/tavik/cairo/CairoLinearPattern.h"
#include "vardun/tavik/cairo/CairoRadialPattern.h"
#include "vardun/tavik/cairo/CairoSolidPattern.h"
#include "vardun/tavik/cairo/CairoSurfacePattern.h"

#include <stdexcept>

using namespace vardun::tavik;

namespace {

// Reads the effective alphas, with the opacity already worked in, in the order of the stops.
std::vector<double> alphas(IGradient& g)
{
    IGradient::ColorStops stops;
    g.getColorStops(stops, 0, IGradient::ALL_STOPS);
    std::vector<double> result;
    for (const auto& s : stops)
        result.push_back(s.color.getAlpha());
    return result;
}

// The alphas of 1.0 and 0.5 differ so that scaling a stop can be told from overwriting it.
std::shared_ptr<CairoLinearPattern> twoStopGradient()
{
    auto g = std::make_shared<CairoLinearPattern>(Point2D(0, 0), Point2D(10, 0));
    g->addColorStop(ColorRGBA(1, 0, 0, 1.0), 0.0);
    g->addColorStop(ColorRGBA(0, 0, 1, 0.5), 1.0);
    return g;
}

}  // namespace

// Opacity replaces the alpha and is not multiplied with it: 0.5 becomes 0.25, not 0.125. Until it
// is set it reads 1.0, whatever alpha the colour has.
TEST(SolidPattern, OpacityBecomesTheAlphaOfItsColour)
{
    CairoSolidPattern p(ColorRGBA(1, 0, 0, 0.5));
    EXPECT_EQ(p.getOpacity(), 1.0);
    EXPECT_EQ(p.getColor(), ColorRGBA(1, 0, 0, 0.5));
    p.setOpacity(0.25);
    EXPECT_EQ(p.getOpacity(), 0.25);
    EXPECT_EQ(p.getColor(), ColorRGBA(1, 0, 0, 0.25));
    EXPECT_EQ(p.getBounds(), Rectangle());
    EXPECT_FALSE(p.getBounds().isSet());
}

// Each change starts from the alphas the stops were added with. After 0.5, setting 0.8 gives 0.5 *
// 0.8 = 0.4 for the second stop; working from the scaled 0.25 would give 0.2, and 1.0 could never
// bring the originals back.
TEST(GradientPattern, OpacityScalesTheStopsWithoutCompounding)
{
    auto g = twoStopGradient();
    g->setOpacity(0.5);
    EXPECT_EQ(alphas(*g), (std::vector<double>{0.5, 0.25}));
    g->setOpacity(0.8);
    EXPECT_EQ(alphas(*g), (std::vector<double>{0.8, 0.4}));
    g->setOpacity(0.8);
    EXPECT_EQ(alphas(*g), (std::vector<double>{0.8, 0.4}));
    g->setOpacity(1.0);
    EXPECT_EQ(alphas(*g), (std::vector<double>{1.0, 0.5}));
}

// cairo has no call to alter a stop once it is added, so a new opacity must not cost the pattern
// its other settings: extend mode, matrix, end points and circles.
TEST(GradientPattern, OpacityChangeKeepsExtendMatrixAndGeometry)
{
    auto g = twoStopGradient();
    g->setExtend(IPattern::Extend::REPEAT);
    auto m = vardun::math::identity3();
    m(0, 2) = 7;
    g->setMatrix(m);
    g->setOpacity(0.3);
    EXPECT_EQ(g->getExtend(), IPattern::Extend::REPEAT);
    EXPECT_EQ(g->getMatrix()(0, 2), 7);
    EXPECT_EQ(g->getLinearPoints().second, Point2D(10, 0));

    CairoRadialPattern r(Point2D(1, 2), 3, Point2D(4, 5), 6);
    r.addColorStop(ColorRGBA(0, 1, 0, 1), 0.5);
    r.setExtend(IPattern::Extend::REFLECT);
    r.setOpacity(0.5);
    const auto c = r.getRadialCircles();
    EXPECT_EQ(c.centre0, Point2D(1, 2));
    EXPECT_EQ(c.radius0, 3);
    EXPECT_EQ(c.centre1, Point2D(4, 5));
    EXPECT_EQ(c.radius1, 6);
    EXPECT_EQ(r.getExtend(), IPattern::Extend::REFLECT);
    EXPECT_EQ(r.getColorStop(0).color, ColorRGBA(0, 1, 0, 0.5));
    EXPECT_EQ(r.getColorStop(0).offset, 0.5);
}

// The new stop keeps 1.0 while the older ones stand at half. The next change treats all three
// alike: 0.4 * 1.0, 0.4 * 0.5 and 0.4 * 1.0.
TEST(GradientPattern, StopAddedAfterOpacityKeepsItsAlphaUntilTheNextChange)
{
    auto g = twoStopGradient();
    g->setOpacity(0.5);
    g->addColorStop(IGradient::ColorStop{ColorRGBA(0, 1, 0, 1.0), 1.0});
    EXPECT_EQ(alphas(*g), (std::vector<double>{0.5, 0.25, 1.0}));
    g->setOpacity(0.4);
    EXPECT_EQ(alphas(*g), (std::vector<double>{0.4, 0.2, 0.4}));
}

TEST(GradientPattern, ColourStopRangesAreChecked)
{
    auto g = twoStopGradient();
    g->addColorStops({{ColorRGBA(0, 1, 0), 0.7}});
    IGradient::ColorStops out;
    g->getColorStops(out, 1, IGradient::ALL_STOPS);
    EXPECT_EQ(out.size(), 2u);
    // The range from 2 to 1 is empty rather than an error, and the list still holds the two stops
    // from before.
    g->getColorStops(out, 2, 1);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(g->getNumberOfColorStops(), 3);
    EXPECT_THROW(g->getColorStop(3), std::out_of_range);
    EXPECT_THROW(g->getColorStop(-1), std::out_of_range);
    EXPECT_THROW(g->getColorStops(out, 5, IGradient::ALL_STOPS), std::out_of_range);
    EXPECT_THROW(g->getColorStops(out, 0, 4), std::out_of_range);
    // The calls that threw left the list at its old length.
    EXPECT_EQ(out.size(), 2u);
}

TEST(Patterns, BoundsColourAndMatrixRules)
{
    CairoLinearPattern down(Point2D(10, 10), Point2D(0, 0));
    // The size is the second point minus the first and keeps its sign: 0 - 10 = -10.
    EXPECT_EQ(down.getBounds(), Rectangle(10, 10, -10, -10));
    EXPECT_EQ(down.getColor(), ColorRGBA::NULL_COLOR);
    CairoRadialPattern radial(Point2D(40, 40), 1, Point2D(50, 60), 5);
    EXPECT_EQ(radial.getBounds(), Rectangle(0, 0, 10, 10));

    const auto before = down.getMatrix();
    // A matrix that is not 3 by 3 is ignored, and the identity stays in place.
    down.setMatrix(vardun::math::Matrix(2, 3, 5.0));
    const auto after = down.getMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(after(r, c), before(r, c));
    EXPECT_EQ(before(0, 0), 1.0);
    EXPECT_EQ(before(0, 2), 0.0);
    // A value outside the enumeration falls back to NONE.
    down.setExtend(static_cast<IPattern::Extend>(42));
    EXPECT_EQ(down.getExtend(), IPattern::Extend::NONE);
}

// The opacity of 0 can be read back, yet the target turns out fully opaque green.
TEST(Patterns, SurfacePatternKeepsItsSurfaceAndIgnoresOpacityWhenPainting)
{
    auto image = drawing_test::makeImage(4, 4);
    image.context->setFillColor(ColorRGBA(0, 1, 0, 1));
    image.context->rect(Rectangle(0, 0, 4, 4));
    image.context->fill();

    auto paint = std::make_shared<CairoSurfacePattern>(image.surface);
    EXPECT_EQ(paint->getSurface(), image.surface);
    EXPECT_EQ(paint->getColor(), ColorRGBA::NULL_COLOR);
    EXPECT_FALSE(paint->getBounds().isSet());
    paint->setOpacity(0.0);
    EXPECT_EQ(paint->getOpacity(), 0.0);

    auto target = drawing_test::makeImage(4, 4);
    target.context->setFillPattern(paint);
    // A surface as fill pattern does not count as filled here, although fill paints with it.
    EXPECT_FALSE(target.context->isFilled());
    target.context->rect(Rectangle(0, 0, 4, 4));
    target.context->fill();
    EXPECT_EQ(drawing_test::pixelAt(target.surface, 2, 2).g, 255);
    EXPECT_EQ(drawing_test::pixelAt(target.surface, 2, 2).a, 255);
}
