// SVG images: fixture documents drawn and compared with golden images, the replacement document,
// stretching, and the image element with PNG, SVG, missing, refused and self-including files.

#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"
#include "svg/SvgTestSupport.h"
#include "vardun/tavik/cairo/CairoSurface.h"
#include "vardun/tavik/svg/Image.h"
#include "vardun/tavik/svg/elements/SvgImage.h"
#include "vardun/tavik/svg/elements/SvgRect.h"
#include "vardun/xml/XmlException.h"

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace svg_test;

namespace {

// Draws SVG documents and image elements onto image surfaces and checks pixels, bounding boxes,
// transformations and exceptions. The golden and spot tests go through render, which loads a
// fixture by file name and hands back the drawn target; the other tests build their input from
// text or from files written to a temporary folder. A document is loaded first, stretched with
// setSize where a test needs it, and then drawn. Black pixels mark the replacement for a picture
// that can't be shown, and alpha 0 marks places nothing was drawn on.
const std::string kFixtures = CORVANE_SVG_FIXTURES;

// Draws the document at its own size, without setSize, so whatever reaches beyond width by height
// is cut off at the edge of the surface. An exception from load or draw passes to the caller,
// which then gets no target.
drawing_test::ImageContext render(const std::string& fixture, int width = 120, int height = 120)
{
    const auto image = svg::Image::create();
    image->load(kFixtures + "/" + fixture);
    const auto target = drawing_test::makeImage(width, height);
    image->draw(target.context);
    return target;
}

// Alpha has to be compared as well: an untouched pixel is transparent and has 0 in its colour
// channels too, so (0, 0, 0, 0) must not count as black while (0, 0, 0, 255) does.
bool isBlack(const drawing_test::Pixel& p) { return p.a == 255 && p.r == 0 && p.g == 0 && p.b == 0; }

}  // namespace

TEST(SvgImageGolden, fixture_documents_draw_as_their_golden_images)
{
    // Each name is used twice: with ".svg" added it is the fixture to draw, and alone it names the
    // golden image. A new entry needs both.
    const char* const fixtures[] = {"shapes",        "rounded_rects", "polylines",     "path_arcs",
                                    "linear_gradient", "radial_gradient", "pattern",     "use",
                                    "defs",          "style_element", "external_sheet", "transforms",
                                    "dashes",        "text",          "images",        "percent",
                                    "self_image"};
    for (const char* name : fixtures) {
        // Declared outside the macro, because ASSERT_NO_THROW runs its statement in a block of its
        // own and a target declared there would be gone before the comparison.
        drawing_test::ImageContext target;
        // A fixture that throws ends the whole test, since there is no picture to compare; a
        // picture that merely differs is reported below and the loop goes on to the next fixture.
        ASSERT_NO_THROW(target = render(std::string(name) + ".svg")) << name;
        EXPECT_TRUE(drawing_test::matchesGolden(target.surface, name)) << name;
    }
}

TEST(SvgImageGolden, spot_checks_of_the_drawn_fixtures)
{
    const auto rounded = render("rounded_rects.svg");
    EXPECT_EQ(drawing_test::pixelAt(rounded.surface, 11, 11).a, 0);     // rounded corner left out
    // The bound of 200 still passes for a pixel that an antialiased edge covers only in part.
    EXPECT_GT(drawing_test::pixelAt(rounded.surface, 11, 61).a, 200);   // rx alone: square corner
    const auto sheet = render("style_element.svg");
    const auto hot = drawing_test::pixelAt(sheet.surface, 80, 30);
    EXPECT_EQ(hot.r, 255);  // the attribute's yellow wins over the sheet's red
    // The green channel is the one that decides: yellow is (255, 255, 0) and red is (255, 0, 0),
    // so red 255 alone would fit both.
    EXPECT_EQ(hot.g, 255);
    const auto defs = render("defs.svg");
    EXPECT_EQ(drawing_test::pixelAt(defs.surface, 5, 5).a, 0);  // nothing of defs is drawn
    const auto images = render("images.svg");
    EXPECT_TRUE(isBlack(drawing_test::pixelAt(images.surface, 30, 90)));  // missing file
    EXPECT_TRUE(isBlack(drawing_test::pixelAt(images.surface, 90, 90)));  // refused reference
}

TEST(SvgImage, a_missing_file_raises_and_leaves_the_black_square)
{
    const auto image = svg::Image::create();
    try {
        image->load(kFixtures + "/no_such.svg");
        // FAIL returns from the test, so the checks after the catch block run only when load has
        // thrown.
        FAIL() << "no exception";
    } catch (const vardun::xml::XmlException& e) {
        // With start position 0, rfind can match only at the beginning, so this is a prefix test;
        // what the message says after the path is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Couldn't load " + kFixtures + "/no_such.svg", 0), 0u);
    }
    // A failed load still leaves a document that can be measured and drawn: a root with a single
    // rectangle, 50 by 50.
    EXPECT_EQ(image->getBoundingBox(nullptr), Rectangle(0, 0, 50, 50));
    const auto root = std::dynamic_pointer_cast<SvgRoot>(image->getSvgObject());
    // The size is asserted because the next line reads element 0.
    ASSERT_EQ(root->getObjects().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SvgRect>(root->getObjects()[0]));
    const auto target = drawing_test::makeImage(60, 60);
    image->draw(target.context);
    // Pixel (49, 49) is the last one inside the 50 by 50 square, on a target that is larger at 60
    // by 60.
    EXPECT_TRUE(isBlack(drawing_test::pixelAt(target.surface, 49, 49)));
    EXPECT_EQ(image->toString(), "svg.Image");
}

TEST(SvgImage, a_bad_text_keeps_the_document_in_force)
{
    const auto image = svg::Image::create();
    image->loadString("<svg width='10' height='20'/>");
    // The tag is never closed, so parsing fails. The size of 10 by 20 must survive, which means a
    // new document may take over only once its text has been read without error.
    EXPECT_THROW(image->loadString("<svg>"), vardun::xml::XmlException);
    EXPECT_EQ(image->getBoundingBox(nullptr), Rectangle(0, 0, 10, 20));
}

TEST(SvgImage, stretching_scales_the_root_element)
{
    const auto image = svg::Image::create();
    image->loadString("<svg width='100' height='50'><rect width='100' height='50'/></svg>");
    const auto graph = image->getSceneGraph();
    const auto rootElement = graph->getRootElement();
    // One side of 0 is enough to leave out the whole transformation: the height alone would give
    // 200 / 50 = 4, yet no matrix is set at all.
    image->setSize(Dimension(0, 200), true);
    EXPECT_FALSE(graph->getTransformationRef(rootElement));
    image->setSize(Dimension(200, 200), true);
    const vardun::math::Matrix m = graph->getTransformation(rootElement);
    // Each axis gets its own factor, 200 / 100 = 2 and 200 / 50 = 4, so the proportions of the
    // document are not kept.
    EXPECT_EQ(m(0, 0), 2.0);
    EXPECT_EQ(m(1, 1), 4.0);

    // A document sized in percent has the size 0 and is not stretched (the factor would be infinite).
    const auto percent = svg::Image::create();
    percent->load(kFixtures + "/percent.svg");
    EXPECT_EQ(percent->getBoundingBox(nullptr), Rectangle(0, 0, 0, 0));
    EXPECT_NO_THROW(percent->setSize(Dimension(80, 40), true));
    EXPECT_FALSE(percent->getSceneGraph()->getTransformationRef(percent->getSceneGraph()->getRootElement()));
    const auto target = drawing_test::makeImage(80, 40);
    EXPECT_NO_THROW(percent->draw(target.context));
    // The size of 0 concerns measuring and stretching only; the document must still leave ink on
    // the 80 by 40 target.
    EXPECT_TRUE(drawing_test::anyInk(target.surface));
}

TEST(ImageElement, loads_png_and_svg_pictures_by_extension)
{
    const auto png = graphicElements::Image::create();
    png->path = kFixtures + "/picture.png";
    png->width = units::Unit(32, units::Unit::PIXEL);
    png->height = units::Unit(32, units::Unit::PIXEL);
    const auto target = drawing_test::makeImage(40, 40);
    png->draw(target.context);
    // The surface is asked for after the draw, and asserted because the next line dereferences it.
    ASSERT_TRUE(png->getSurface());
    EXPECT_EQ(png->getSurface()->getSize(), Rectangle(0, 0, 32, 32));

    const auto svgPicture = graphicElements::Image::create();
    svgPicture->path = kFixtures + "/shapes.svg";
    svgPicture->width = units::Unit(60, units::Unit::PIXEL);
    svgPicture->height = units::Unit(60, units::Unit::PIXEL);
    // The temporary target lives until the end of this statement, long enough for the draw. Its
    // pixels are not looked at; only the surface the element now holds matters.
    svgPicture->draw(drawing_test::makeImage(60, 60).context);
    EXPECT_TRUE(svgPicture->getSurface());

    // The extension is compared case-sensitively: an .SVG file is read as PNG data, which it is not,
    // so the placeholder stands in for it.
    const TempFolder folder("image_element");
    const auto upper = graphicElements::Image::create();
    // The content is well-formed SVG, so the extension alone is what makes this load fail.
    upper->path = folder.file("doc.SVG", "<svg/>");
    upper->width = units::Unit(10, units::Unit::PIXEL);
    upper->height = units::Unit(10, units::Unit::PIXEL);
    const auto placeholder = drawing_test::makeImage(10, 10);
    EXPECT_NO_THROW(upper->draw(placeholder.context));
    // An empty surface is how a caller can tell the placeholder from a loaded picture, as the draw
    // itself reports nothing.
    EXPECT_FALSE(upper->getSurface());
    EXPECT_TRUE(isBlack(drawing_test::pixelAt(placeholder.surface, 5, 5)));
}

TEST(ImageElement, a_missing_file_draws_the_placeholder_on_every_draw)
{
    const auto image = graphicElements::Image::create();
    image->path = kFixtures + "/missing.png";
    image->x = units::Unit(5, units::Unit::PIXEL);
    image->width = units::Unit(10, units::Unit::PIXEL);
    image->height = units::Unit(10, units::Unit::PIXEL);
    // Every pass draws on a fresh target, so black in the second pass can't be left over from the
    // first. The element spans x 5 to 15: pixel 10 lies inside it and pixel 2 to its left.
    for (int i = 0; i < 2; ++i) {
        const auto target = drawing_test::makeImage(20, 20);
        image->draw(target.context);
        EXPECT_TRUE(isBlack(drawing_test::pixelAt(target.surface, 10, 5)));
        EXPECT_EQ(drawing_test::pixelAt(target.surface, 2, 5).a, 0);
    }
    // An image element without a size shows nothing.
    const auto unsized = graphicElements::Image::create();
    // The path is the same missing file that gave a black placeholder above, so the absence of ink
    // here comes from the missing size.
    unsized->path = kFixtures + "/missing.png";
    const auto target = drawing_test::makeImage(20, 20);
    unsized->draw(target.context);
    EXPECT_FALSE(drawing_test::anyInk(target.surface));
}

TEST(ImageElement, documents_that_show_themselves_load_and_draw)
{
    const TempFolder folder("self_including");
    // a.svg names b.svg before that file exists. This works because neither is read until the load
    // below, when both have been written.
    const std::string a = folder.file("a.svg", "<svg width='40' height='40'><rect width='40' height='40' fill='red'/>"
                                               "<image width='20' height='20' xlink:href='b.svg'/></svg>");
    folder.file("b.svg", "<svg width='40' height='40'><image width='40' height='40' xlink:href='a.svg'/></svg>");
    const auto image = svg::Image::create();
    ASSERT_NO_THROW(image->load(a));
    const auto target = drawing_test::makeImage(40, 40);
    ASSERT_NO_THROW(image->draw(target.context));
    // Pixel (30, 30) lies outside the 20 by 20 inner image and shows the red of the outer
    // document. Pixel (5, 5) lies inside it and is reached only by way of b.svg.
    EXPECT_EQ(drawing_test::pixelAt(target.surface, 30, 30).r, 255);
    // The inner a.svg (inside b.svg) is drawn: red at half size, and no placeholder black.
    EXPECT_FALSE(isBlack(drawing_test::pixelAt(target.surface, 5, 5)));
}

TEST(HostileDocuments, load_and_draw_without_an_exception)
{
    // Adjacent literals join into one document and a comma ends it, so a lost comma would silently
    // merge two documents into a single case.
    const char* const documents[] = {
        // a gradient line of zero length and one of zero width
        "<svg><linearGradient id='g' x1='5' y1='5' x2='5' y2='5'><stop offset='0' stop-color='red'/></linearGradient>"
        "<linearGradient id='v' x1='0' x2='0' y2='1'/><rect width='10' height='10' fill='url(#g)' stroke='url(#v)'/></svg>",
        // an arc of enormous radius and numbers that are not finite
        "<svg><path d='M10,60 A25,25 0 0,1 6,60 A1e300,1e300 0 1,0 1e300,60' stroke='red'/>"
        "<rect width='nan' height='inf' x='-inf'/><circle r='1e308' fill='red'/></svg>",
        // broken references and empty values
        "<svg><use xlink:href=''/><rect fill='url(' stroke='url(#)' class='' id=''/><image xlink:href=''/></svg>",
        // a radial gradient without stops, a polygon without points, a pattern without size
        "<svg><radialGradient id='r' r='0'/><pattern id='p'/><polygon points=''/>"
        "<rect width='5' height='5' fill='url(#r)' stroke='url(#p)'/></svg>",
        // an enormous stroke
        "<svg><line x2='1e15' stroke='red' stroke-width='1e12'/></svg>",
        // a document sized in percent
        "<svg width='100%' height='100%'><rect width='100%' height='50%'/></svg>",
    };
    for (const char* text : documents) {
        const auto image = svg::Image::create();
        ASSERT_NO_THROW(image->loadString(text)) << text;
        const auto target = drawing_test::makeImage(64, 64);
        // Stretching comes before drawing so that the scale computed from a missing or percent
        // size is part of the test. No pixel is checked: these documents only have to get through
        // without an exception.
        EXPECT_NO_THROW(image->setSize(Dimension(64, 64), true)) << text;
        EXPECT_NO_THROW(image->draw(target.context)) << text;
    }
}

TEST(HostileDocuments, a_bare_file_name_resolves_against_the_working_folder)
{
    const TempFolder folder("bare_name");
    folder.file("doc.svg", "<?xml-stylesheet href='look.css'?><svg><rect id='r'/><image xlink:href='pic.png'/></svg>");
    folder.file("look.css", "rect { fill: red }");
    const auto previous = std::filesystem::current_path();
    // The working folder belongs to the whole process. EXPECT_NO_THROW catches a failing build,
    // and the ASSERT stands after the restore, so no early return leaves later tests in the
    // temporary folder.
    std::filesystem::current_path(folder.path);
    SvgRoot::Ptr root;
    EXPECT_NO_THROW(root = buildFile("doc.svg"));
    std::filesystem::current_path(previous);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getFolder(), "./");
    EXPECT_EQ(styleOf(root, "r").getFillPattern()->getColor(), ColorRGBA(1, 0, 0, 1));
    // pic.png is never written: only the path the builder put together is compared, and building
    // must succeed without the picture.
    for (const auto& object : root->getObjects())
        if (const auto image = std::dynamic_pointer_cast<SvgImage>(object))
            EXPECT_EQ(image->getImage()->path, "./pic.png");
}

// Values cairo refuses would put the context into its lasting error state: each hostile element
// below skips only itself (or its bad property), every green bar after one is drawn, and the context
// draws afterwards. Row i holds a hostile element on the left and a green bar at x 150..190.
TEST(HostileDocuments, values_cairo_refuses_skip_only_their_own_element)
{
    // Solid is for lines whose dash list is refused and which are then drawn undashed, Nothing for
    // elements left out altogether, and Black for a picture replaced by the placeholder.
    struct Row {
        const char* element;
        enum { Solid, Nothing, Black } left;  // what the left part shows at x 20 and 60
    };
    // A row's index gives both its place in the document and its expected result. The lines run at
    // y 5 with a width of 6, so they cover y 2 to 8 and the sample at y 5 falls in their middle.
    const Row rows[] = {
        {"<line x1='0' y1='5' x2='100' y2='5' stroke='red' stroke-width='6' stroke-dasharray='none'/>", Row::Solid},
        {"<line x1='0' y1='5' x2='100' y2='5' stroke='red' stroke-width='6' stroke-dasharray='0'/>", Row::Solid},
        {"<line x1='0' y1='5' x2='100' y2='5' stroke='red' stroke-width='6' stroke-dasharray='0 0'/>", Row::Solid},
        {"<line x1='0' y1='5' x2='100' y2='5' stroke='red' stroke-width='6' stroke-dasharray='4 -1 3'/>", Row::Solid},
        {"<line x1='0' y1='5' x2='100' y2='5' style='stroke:red; stroke-width:6; stroke-dasharray: none'/>", Row::Solid},
        {"<line x1='0' y1='5' x2='100' y2='5' style='stroke:red; stroke-width:6; stroke-dasharray: 0 0'/>", Row::Solid},
        {"<line x1='0' y1='5' x2='100' y2='5' style='stroke:red; stroke-width:6; stroke-dasharray: -2'/>", Row::Solid},
        {"<rect width='100' height='10' fill='red' transform='scale(0)'/>", Row::Nothing},
        {"<g transform='matrix(0 0 0 0 0 0)'><rect width='100' height='10' fill='red'/></g>", Row::Nothing},
        {"<rect width='100' height='10' fill='url(#flat)'/>", Row::Nothing},
        {"<image xlink:href='picture.png'/>", Row::Nothing},
        {"<image width='0' height='10' xlink:href='picture.png'/><image width='80' height='0' xlink:href='picture.png'/>",
         Row::Nothing},
        {"<image width='100' height='10' xlink:href='blank.svg'/>", Row::Nothing},
        {"<image width='100' height='10' xlink:href='text.png'/>", Row::Black},
        {"<rect width='100' height='10' fill='url(#negative)'/>", Row::Nothing},
    };
    // Both patterns contain a red rectangle, so if either were painted after all, the samples
    // expected to be empty would show it.
    std::string body =
        "<defs><pattern id='flat' width='4' height='4' patternUnits='userSpaceOnUse' patternTransform='scale(0)'>"
        "<rect width='4' height='4' fill='red'/></pattern>"
        "<pattern id='negative' width='-10' height='-10' patternUnits='userSpaceOnUse'>"
        "<rect width='4' height='4' fill='red'/></pattern></defs>";
    int y = 0;
    for (const Row& row : rows) {
        // The bar follows its hostile element in the same group, so a context broken by the
        // element would lose the bar of that very row. Bars are 10 high at a distance of 20: row 3
        // has its bar at y 60 to 70.
        body += "<g transform='translate(0," + std::to_string(y) + ")'>" + row.element +
                "<rect x='150' width='40' height='10' fill='#00ff00'/></g>";
        y += 20;
    }
    const TempFolder folder("hostile_values");
    // A real picture, so the image rows that use it stay empty because of their sizes and not
    // because the file is missing.
    std::filesystem::copy_file(kFixtures + "/picture.png", folder.path / "picture.png");
    folder.file("blank.svg", "<svg/>");
    folder.file("text.png", "this is no picture");
    const std::string document = folder.file("hostile.svg", "<svg width='200' height='" + std::to_string(y) + "'>" +
                                                                  body + "</svg>");

    const auto image = svg::Image::create();
    ASSERT_NO_THROW(image->load(document));
    // After 15 rows y is 300, which is the height of both the document and this target.
    const auto target = drawing_test::makeImage(200, y);
    ASSERT_NO_THROW(image->draw(target.context));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const int top = static_cast<int>(i) * 20;
        SCOPED_TRACE(rows[i].element);
        const auto bar = drawing_test::pixelAt(target.surface, 170, top + 5);
        EXPECT_EQ(bar.g, 255);
        EXPECT_EQ(bar.r, 0);
        // The samples are spread along the element, all within its 100 units, so a line with gaps
        // can't pass as solid by one lucky hit.
        for (int x : {20, 60, 90}) {
            const auto left = drawing_test::pixelAt(target.surface, x, top + 5);
            switch (rows[i].left) {
            case Row::Solid:
                EXPECT_EQ(left.r, 255) << "x " << x;
                EXPECT_EQ(left.a, 255) << "x " << x;
                break;
            case Row::Nothing:
                EXPECT_EQ(left.a, 0) << "x " << x;
                break;
            case Row::Black:
                EXPECT_TRUE(isBlack(left)) << "x " << x;
                break;
            }
        }
    }
    // The context is still usable.
    target.context->setFillColor(ColorRGBA(0, 0, 1, 1));
    target.context->rect(Rectangle(0, 0, 4, 4));
    ASSERT_NO_THROW(target.context->fill());
    // This pixel was red from the first row's line, with blue at 0. Blue 255 therefore proves that
    // the new fill was painted, and at the untransformed origin.
    EXPECT_EQ(drawing_test::pixelAt(target.surface, 2, 2).b, 255);
}
