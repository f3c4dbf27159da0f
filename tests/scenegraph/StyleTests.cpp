/*
 * Checks a style from its text form to its effect on a drawing context: parsing, writing back,
 * merging with another style and applying it. A recurring distinction is between a value that is
 * not set, which merging may fill and applying skips, and a paint set to none, which counts as
 * set. Two ways of parsing are used: operator>> touches just the declared members, while
 * Style::fromString also supplies font defaults.
 */
#include <gtest/gtest.h>

#include "scenegraph/StyleRecordingContext.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/style/StyleDeclarations.h"

#include <sstream>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using scenegraph_test::StyleRecordingContext;

namespace {

// The text names unset members as none, in a fixed order. Line cap, line join and miter limit do
// not appear in it, so tests on those have to use the getters.
const char* const kNothingSet = "stroke: none; stroke-width: none; stroke-opacity: none; stroke-dasharray: none; "
                                "fill: none; fill-opacity: none; font-family: none; font-size: none; "
                                "font-weight: none; font-style: none;";

Style read(const std::string& text)
{
    // Unlike Style::fromString this leaves the font members unset, so a check sees just what the
    // text declared.
    Style s;
    std::istringstream in(text);
    in >> s;
    return s;
}

// A null pointer fails the cast and gives false, so a paint that was not set is told apart from
// one set to none.
bool isNone(const IPattern::Ptr& p) { return std::dynamic_pointer_cast<Style::NonePattern>(p) != nullptr; }

}  // namespace

TEST(Style, NewStyleHasNothingSetAndWritesNothingIntoAContext)
{
    const Style s;
    EXPECT_EQ(s.toString(), kNothingSet);
    auto context = StyleRecordingContext::onImage();
    s.intoContext(context);
    EXPECT_TRUE(context->calls.empty());
    EXPECT_EQ(Style::getNullStyle()->toString(), kNothingSet);
    // Compares pointers: both calls have to return the same shared object.
    EXPECT_EQ(Style::getNullStyle(), Style::getNullStyle());
}

TEST(Style, FromStringToStringRoundTrip)
{
    // Even an empty text yields the four font values, while the paints and widths stay unset.
    EXPECT_EQ(Style::fromString("").toString(),
              "stroke: none; stroke-width: none; stroke-opacity: none; stroke-dasharray: none; fill: none; "
              "fill-opacity: none; font-family: arial; font-size: 11; font-weight: normal; font-style: normal;");

    // Written exactly as toString writes it, with the members in its order and colours as hex, so
    // the text has to come back unchanged. The dash offset has its own entry, which is missing
    // when there is no dash.
    const std::string full = "stroke: #000000; stroke-width: 2; stroke-opacity: 0.5; stroke-dasharray: 4 2; "
                             "stroke-dashoffset: 1; fill: #add8e6; fill-opacity: 0.25; font-family: Liberation Sans; "
                             "font-size: 12.5; font-weight: bold; font-style: italic;";
    const Style s = Style::fromString(full);
    EXPECT_EQ(s.toString(), full);
    EXPECT_EQ(Style::fromString(s.toString()).toString(), full);
    // Input in another form is normalised: spaces may be missing, black becomes #000000 and 2px
    // becomes 2.
    EXPECT_EQ(Style::fromString("stroke:black;fill:blue;stroke-width:2px").toString(),
              "stroke: #000000; stroke-width: 2; stroke-opacity: none; stroke-dasharray: none; fill: #0000ff; "
              "fill-opacity: none; font-family: arial; font-size: 11; font-weight: normal; font-style: normal;");
}

TEST(Style, DeclarationsAreReadLeniently)
{
    // Property names and the word none are read in any case, but only the fill is touched; the
    // stroke stays null.
    EXPECT_TRUE(isNone(read("FILL: NONE").getFillPattern()));
    EXPECT_FALSE(read("FILL: NONE").getStrokePattern());
    // The value of a font family keeps its case, although the property name is matched without
    // regard to it.
    EXPECT_EQ(read("Font-Family: Liberation SERIF").getFontFamily(), "Liberation SERIF");
    EXPECT_EQ(read("stroke-width: 2px;").getStrokeWidth(), 2);
    // A width without a readable number becomes 0, not the unset value.
    EXPECT_EQ(read("stroke-width: wide;").getStrokeWidth(), 0);
    // Dash lengths are separated by blanks. Reading stops at the comma, so "9, 5" keeps the 9
    // alone.
    EXPECT_EQ(read("stroke-dasharray: 9, 5;").getDash()->dashes, (std::vector<double>{9}));
    EXPECT_EQ(read("stroke-dasharray: 9 5;").getDash()->dashes, (std::vector<double>{9, 5}));
    // Either declaration may come first: the offset creates the dash, and the later array fills in
    // the lengths without resetting the offset of 3.
    const Style offsetFirst = read("stroke-dashoffset: 3; stroke-dasharray: 4 4");
    EXPECT_EQ(offsetFirst.getDash()->dashes, (std::vector<double>{4, 4}));
    EXPECT_EQ(offsetFirst.getDash()->offset, 3);
    EXPECT_TRUE(read("stroke-dashoffset: 3").getDash()->dashes.empty());
    // One opacity declaration sets both fill and stroke, and a percentage is divided by 100.
    // Unreadable text counts as fully opaque.
    EXPECT_EQ(read("opacity: 50%").getFillOpacity(), 0.5);
    EXPECT_EQ(read("opacity: 50%").getStrokeOpacity(), 0.5);
    EXPECT_EQ(read("opacity: lots").getStrokeOpacity(), 1);
    // A keyword that does not fit the property gives NONE. The same holds for a numeric weight
    // such as 700.
    EXPECT_EQ(read("font-style: bold").getFontSlant(), Font::Slant::NONE);
    EXPECT_EQ(read("font-style: oblique").getFontSlant(), Font::Slant::OBLIQUE);
    EXPECT_EQ(read("font-weight: 700").getFontWeight(), Font::Weight::NONE);
    EXPECT_EQ(read("stroke-linecap: round; stroke-linejoin: bevel; stroke-miterlimit: 3").getLineCap(),
              IDrawContext::LineCapStyle::ROUND);
    EXPECT_EQ(read("stroke-linejoin: bevel").getLineJoin(), IDrawContext::LineJoin::BEVEL);
    EXPECT_EQ(read("stroke-miterlimit: 3").getMiterLimit(), 3);
    // An unreadable colour leaves the paint; an unknown name and stray text are skipped.
    EXPECT_FALSE(read("fill: rgb(1,2,3)").getFillPattern());
    EXPECT_EQ(read("bogus: 1; ;; stroke-width: 4").getStrokeWidth(), 4);
    // A repeated declaration overwrites the earlier one.
    EXPECT_EQ(read("stroke-width: 1; stroke-width: 5").getStrokeWidth(), 5);
    EXPECT_EQ(read("fill: #ff0000").getFillPattern()->getColor(), ColorRGBA(1, 0, 0, 1));
    // The lookup gives an empty setter for an unknown name and ignores case for a known one.
    EXPECT_FALSE(getStyleDeclarationSetter("colour"));
    EXPECT_TRUE(getStyleDeclarationSetter("STROKE"));
}

TEST(Style, AddFillsOnlyWhatIsNotSet)
{
    Style own;
    // A none fill is a value of its own, so add() must not replace it with blue. Width 3 likewise
    // stays against 7, while the unset stroke, font size and line cap are taken over.
    own.setFillColor(ColorRGBA::NONE_COLOR).setStrokeWidth(3);
    Style other = Style::fromString("stroke: red; fill: blue; stroke-width: 7; font-size: 20; stroke-linecap: square");
    own.add(other);
    EXPECT_EQ(own.getStrokePattern(), other.getStrokePattern());  // shared, not copied
    EXPECT_TRUE(isNone(own.getFillPattern()));
    EXPECT_EQ(own.getStrokeWidth(), 3);
    EXPECT_EQ(own.getFontSize(), 20);
    EXPECT_EQ(own.getLineCap(), IDrawContext::LineCapStyle::SQUARE);

    // The opposite direction: a none stroke in the added style does not remove a stroke that is
    // already there.
    Style withNone;
    withNone.setStrokeColor(ColorRGBA::NONE_COLOR);
    Style target = Style::fromString("stroke: green");
    const IPattern::Ptr before = target.getStrokePattern();
    target.add(withNone);
    EXPECT_EQ(target.getStrokePattern(), before);

    Style s;
    s.setFillColor(ColorRGBA(0, 1, 0, 1));
    s.setStrokeColor(ColorRGBA::NONE_COLOR);
    EXPECT_TRUE(isNone(s.getStrokePattern()));
    EXPECT_EQ(s.getFillPattern()->getColor(), ColorRGBA(0, 1, 0, 1));
}

TEST(Style, IntoContextWritesInItsOrderAndOpacitiesIntoThePaints)
{
    // Thirteen declarations lead to eleven calls, because the two opacities are carried by the
    // paints and have no setter call of their own. The enum arguments appear as numbers, such as 1
    // for italic.
    Style s = Style::fromString("stroke: red; stroke-opacity: 0.5; fill: blue; fill-opacity: 0.3; stroke-width: 2; "
                                "stroke-dasharray: 1 1; font-family: arial; font-size: 9; font-style: italic; "
                                "font-weight: bold; stroke-linecap: round; stroke-miterlimit: 4; stroke-linejoin: bevel");
    auto context = StyleRecordingContext::onImage();
    s.intoContext(context);
    EXPECT_EQ(context->calls,
              (std::vector<std::string>{"setStrokePattern(0.5)", "setFillPattern(0.3)", "setStrokeWidth(2)", "setDash",
                                        "setFontFace(arial)", "setFontSize(9)", "setFontSlant(1)", "setFontWeight(1)",
                                        "setLineCap(1)", "setMiterLimit(4)", "setLineJoin(2)"}));

    // An opacity without a paint has nothing to be applied to, so no call is made.
    Style opacityOnly;
    opacityOnly.setFillOpacity(0.3);
    auto untouched = StyleRecordingContext::onImage();
    opacityOnly.intoContext(untouched);
    EXPECT_TRUE(untouched->calls.empty());

    // A none paint leaves the context without a fill.
    Style none;
    none.setFillColor(ColorRGBA::NONE_COLOR);
    auto plain = StyleRecordingContext::onImage();
    // The context gets a red fill first; otherwise the check could not tell a removed fill from
    // one that was never there.
    plain->setFillColor(ColorRGBA(1, 0, 0, 1));
    none.intoContext(plain);
    EXPECT_FALSE(plain->isFilled());
}

TEST(Style, DefaultStyle)
{
    EXPECT_EQ(Style::DEFAULT_STYLE.toString(),
              "stroke: none; stroke-width: 1; stroke-opacity: 1; stroke-dasharray: none; fill: #000000; "
              "fill-opacity: 1; font-family: arial; font-size: 11; font-weight: normal; font-style: normal;");
    EXPECT_EQ(Style::DEFAULT_STYLE.getFillPattern()->getColor(), ColorRGBA(0, 0, 0, 1));
    // The text form leaves out these two members, so they are read directly. The cast is needed to
    // compare the enum with a number.
    EXPECT_EQ(static_cast<int>(Style::DEFAULT_STYLE.getLineCap()), -1);
    EXPECT_EQ(Style::DEFAULT_STYLE.getMiterLimit(), NONE);
}
