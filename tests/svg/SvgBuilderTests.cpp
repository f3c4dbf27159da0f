// The SVG builder over the reader: what a document becomes, in which order objects register and
// initialise, the style-sheet instruction, and how failures surface.

#include <gtest/gtest.h>

#include "svg/SvgTestSupport.h"
#include "vardun/tavik/svg/DocumentFolder.h"
#include "vardun/tavik/svg/SvgGroup.h"
#include "vardun/tavik/svg/elements/SvgRect.h"
#include "vardun/tavik/svg/paint/SvgColorStop.h"
#include "vardun/tavik/svg/paint/SvgLinearGradient.h"
#include "vardun/tavik/svg/elements/SvgStyle.h"
#include "vardun/xml/XmlException.h"

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace svg_test;

namespace {

// Builds SVG documents from text and from files and checks the objects, styles and errors that
// result. Reading registers each object with the root and its scene graph, initialisation then
// answers the paint requests that were waiting, and the sheet named by the document's instruction
// is applied last. Relative names resolve against the folder of a file document, or against the
// style folder set in DocumentFolder for a text document. messageOf turns a failure into its text
// for comparison, and gives "no exception" when the action returns normally.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace

TEST(SvgBuilder, a_text_document_is_a_root_with_its_objects_in_one_scene_graph)
{
    const auto root = buildText("<svg><rect id='r' x='1' y='2' width='3' height='4'/></svg>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getObjects().size(), 1u);
    const auto rect = std::dynamic_pointer_cast<SvgRect>(root->getObjects()[0]);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->getRelatedSceneGraph(), root->getRelatedSceneGraph());
    // Looking the id up in the scene graph must lead to the very element the object owns, not to a
    // copy.
    EXPECT_EQ(element(root, "r"), rect->getGraphicElement());
    EXPECT_EQ(root->getRelatedSceneGraph()->getRootElement(), root->getGraphicElement());
    // The root of a text document starts without any style, unlike the root of a file document in
    // the next test.
    EXPECT_FALSE(root->getRelatedSceneGraph()->getStyleRef(root->getGraphicElement()));
    EXPECT_EQ(rect->getRect()->getRect().size.width.value, 3.0);
}

TEST(SvgBuilder, a_file_document_has_the_default_style_and_its_folder)
{
    const TempFolder folder("builder_file");
    const std::string path = folder.file("skins/knob.svg", "<svg width='40' height='20'><rect/></svg>");
    const auto root = buildFile(path);
    const Style style = root->getRelatedSceneGraph()->getStyle(root->getGraphicElement());
    EXPECT_EQ(style.getStrokeWidth(), 1.0);
    EXPECT_EQ(style.getFillPattern()->getColor(), ColorRGBA(0, 0, 0, 1));
    EXPECT_FALSE(style.getStrokePattern());
    // The folder ends in a slash, so a relative name can simply be appended to it.
    EXPECT_EQ(root->getFolder(), (folder.path / "skins").string() + "/");
    EXPECT_EQ(root->getWidth(), 40.0);
    EXPECT_EQ(root->getHeight(), 20.0);
}

TEST(SvgBuilder, tags_match_without_case_and_unknown_subtrees_are_skipped)
{
    const auto root = buildText("<g fill='red'><RECT id='a'/><svg:rect id='b'/><foo><rect id='c'/></foo>"
                                "<LinearGradient id='g'/><SVG id='n'><rect id='d'/></SVG></g>");
    EXPECT_TRUE(element(root, "a"));
    EXPECT_FALSE(element(root, "b"));
    // c is an ordinary rect, but it sits inside a tag the builder doesn't know and is dropped
    // along with it.
    EXPECT_FALSE(element(root, "c"));
    EXPECT_TRUE(element(root, "d"));
    // A document element of another tag is still the root and takes its attributes.
    EXPECT_EQ(root->getRelatedSceneGraph()->getStyle(root->getGraphicElement()).getFillPattern()->getColor(),
              ColorRGBA(1, 0, 0, 1));
    bool gradient = false;
    // The gradient is looked for by its type among the root's objects, which also shows that its
    // mixed-case tag was recognised.
    for (const auto& object : root->getObjects())
        gradient = gradient || std::dynamic_pointer_cast<SvgLinearGradient>(object) != nullptr;
    EXPECT_TRUE(gradient);
    // The nested svg is a root of its own in the same scene graph, connected below the document root.
    graphicElements::ElementList children;
    root->getRelatedSceneGraph()->getRelatives(element(root, "n"), children, false);
    EXPECT_EQ(children, graphicElements::ElementList{element(root, "d")});
}

TEST(SvgBuilder, objects_register_in_post_order_and_the_first_id_wins)
{
    const auto root = buildText("<svg><g id='x'><rect id='x'/><rect id='y'/></g><style>rect{}</style>"
                                "<rect id='z'/></svg>");
    const auto& objects = root->getObjects();
    // Objects register when their element ends, so children come before their parent: two rects,
    // the group, the style element, the last rect. The outer group therefore arrives after the
    // inner rect and finds the id x taken.
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[0]->getIdName(), "#x");  // the inner rect came first
    EXPECT_TRUE(std::dynamic_pointer_cast<SvgRect>(objects[0]));
    EXPECT_EQ(objects[1]->getIdName(), "#y");
    EXPECT_TRUE(std::dynamic_pointer_cast<SvgGroup>(objects[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<SvgStyle>(objects[3]));
    EXPECT_EQ(element(root, "x"), objects[0]->getGraphicElement());
    // Tag names are filed as written.
    EXPECT_EQ(root->getRelatedSceneGraph()->getTagName(objects[2]->getGraphicElement()), "g");
}

TEST(SvgBuilder, paint_requests_resolve_after_reading_and_at_once_afterwards)
{
    // The rect refers to the gradient before it has been read, so the reference has to wait for
    // the end of reading. Only the first gradient has a stop, so the stop count below tells which
    // of the two was used.
    const auto root = buildText("<svg><rect id='r' fill='url(#g)'/><linearGradient id='g'><stop offset='0'/>"
                                "</linearGradient><linearGradient id='g'/></svg>");
    const auto fill = std::dynamic_pointer_cast<IGradient>(styleOf(root, "r").getFillPattern());
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->getNumberOfColorStops(), 1);  // the first gradient of the id
    // The right object adds 1 and a wrong one 100, so exactly 1 means one correct answer. It is
    // compared right after the request, which shows that the callback ran within the call.
    int calls = 0;
    root->requestObject("#g", [&](const SvgObject::Ptr& object) {
        calls += std::dynamic_pointer_cast<SvgLinearGradient>(object) ? 1 : 100;
    });
    EXPECT_EQ(calls, 1);
    // For an unknown id the callback is not run at all, so a caller is not told that nothing was
    // found.
    root->requestObject("#none", [&](const SvgObject::Ptr&) { calls += 100; });
    EXPECT_EQ(calls, 1);
}

TEST(SvgBuilder, failures_carry_the_texts_of_the_xml_layer)
{
    EXPECT_EQ(messageOf([] { buildText(""); }).rfind("Error parsing xml.", 0), 0u);
    EXPECT_EQ(messageOf([] { buildText("<svg><rect></svg>"); }).rfind("Error parsing xml.", 0), 0u);
    EXPECT_EQ(messageOf([] { buildFile("/nonexistent/a.svg"); }).rfind("Couldn't load /nonexistent/a.svg", 0), 0u);
    std::string deep = "<svg>";
    for (int i = 0; i < 5000; ++i)
        deep += "<g>";
    // None of the 5000 groups is closed either, but the message has to name the nesting limit.
    EXPECT_NE(messageOf([&] { buildText(deep); }).find("nested deeper than"), std::string::npos);
}

TEST(SvgBuilder, the_stylesheet_href_is_found_as_the_expression_says)
{
    // The search works on raw text, not on parsed XML: the word xml-stylesheet must come first,
    // and then an href= whose value is quoted, with spaces allowed before the quote. An empty
    // result means that no sheet is named.
    const std::pair<const char*, const char*> cases[] = {
        {"<?xml-stylesheet type=\"text/css\" href=\"look.css\"?><svg/>", "look.css"},
        {"<?xml-stylesheet href=  'a b.css'?>", "a b.css"},
        {"xml-stylesheet\n<svg><image href='x\"y'/>", "x"},  // any later href=, up to either quote
        {"<?xml-stylesheet type='text/css'?><svg/>", ""},
        {"<?xml-stylesheet href=\ta.css?>", ""},
        {"<svg href='a.css'/>", ""},
        {"<?xml-stylesheet href='first.css'?><?xml-stylesheet href='second.css'?>", "first.css"},
    };
    for (const auto& [text, href] : cases)
        EXPECT_EQ(SvgBuilder::findStylesheetHref(text), href) << text;
}

TEST(SvgBuilder, the_sheet_of_a_file_applies_after_initialisation_and_must_exist)
{
    const TempFolder folder("builder_sheet");
    const std::string doc = folder.file(
        "a/b/doc.svg",
        "<?xml version='1.0'?>\r\n<?xml-stylesheet type='text/css' href='look.css'?>\n"
        "<svg><style>rect { stroke: red }</style><rect id='r'/><circle id='c'/></svg>");
    // Lines are joined without line ends ("\r\n" included): "g" and "rect" on two lines read as one word.
    folder.file("a/b/look.css", "rect { stroke: blue; stroke-width: 3 }\r\ng\r\nrect { fill: yellow }\ncircle { fill: blue }");
    const auto root = buildFile(doc);
    EXPECT_EQ(styleOf(root, "r").getStrokePattern()->getColor(), ColorRGBA(1, 0, 0, 1));  // style element first
    // The two sources mix by property: the style element had set the stroke, so blue is ignored,
    // but no stroke width was set yet, so the 3 is taken from the sheet.
    EXPECT_EQ(styleOf(root, "r").getStrokeWidth(), 3.0);
    EXPECT_FALSE(styleOf(root, "r").getFillPattern());  // "grect" selects nothing
    EXPECT_EQ(styleOf(root, "c").getFillPattern()->getColor(), ColorRGBA(0, 0, 1, 1));

    // An absolute href is still put after the folder and a slash.
    const std::string absolute = folder.file("a/b/abs.svg", "<?xml-stylesheet href='/look.css'?><svg><circle id='c'/></svg>");
    EXPECT_EQ(styleOf(buildFile(absolute), "c").getFillPattern()->getColor(), ColorRGBA(0, 0, 1, 1));

    // The same document was built without trouble above. With its sheet gone the whole build
    // fails, rather than giving a document without those styles.
    std::filesystem::remove(folder.path / "a/b/look.css");
    const std::string expected = "loading " + (folder.path / "a/b").string() + "/look.css failed.";
    EXPECT_EQ(messageOf([&] { buildFile(doc); }), expected);
}

TEST(SvgBuilder, sheets_and_images_of_text_documents_come_from_the_style_folder_only)
{
    const TempFolder folder("builder_style_folder");
    folder.file("look.css", "rect { fill: red }");
    folder.file("outside.css", "rect { fill: red }");
    const std::string text = "<?xml-stylesheet href='look.css'?><svg><rect id='r'/></svg>";

    // The style folder is static state shared by all documents, so it is set before each build
    // that depends on it and cleared again at the end for the tests that follow.
    DocumentFolder::setStyleFolder("");
    EXPECT_EQ(messageOf([&] { buildText(text); }), "loading /look.css failed.");

    DocumentFolder::setStyleFolder((folder.path / "style").string());
    folder.file("style/look.css", "rect { fill: blue }");
    const auto root = buildText(text);
    // look.css exists twice, with red in the outer folder and blue in the style folder, so the
    // colour tells which of them was read.
    EXPECT_EQ(styleOf(root, "r").getFillPattern()->getColor(), ColorRGBA(0, 0, 1, 1));
    EXPECT_EQ(root->getFolder(), (folder.path / "style").string() + "/");
    // outside.css does exist one level up, so this failure comes from the reference leaving the
    // style folder and not from a missing file.
    const std::string escaping = "<?xml-stylesheet href='../outside.css'?><svg/>";
    EXPECT_NE(messageOf([&] { buildText(escaping); }).find("failed."), std::string::npos);
    DocumentFolder::setStyleFolder("");
}

TEST(SvgBuilder, folder_containment_resolves_dots_and_keeps_absolute_references_inside)
{
    const TempFolder folder("containment");
    const std::string base = folder.path.string() + "/";
    // None of these pictures is on disk, so the check must work for paths that don't exist. Dots
    // are resolved before comparing: x/../pic.png ends inside the folder, x/../../pic.png one
    // level above it.
    EXPECT_TRUE(DocumentFolder::isInside(base, base + "pic.png"));
    EXPECT_TRUE(DocumentFolder::isInside(base, base + "/x/pic.png"));
    EXPECT_TRUE(DocumentFolder::isInside(base, base + "x/../pic.png"));
    EXPECT_FALSE(DocumentFolder::isInside(base, base + "../pic.png"));
    EXPECT_FALSE(DocumentFolder::isInside(base, base + "x/../../pic.png"));
    // The folder itself does not count as lying inside the folder.
    EXPECT_FALSE(DocumentFolder::isInside(base, base));
    EXPECT_FALSE(DocumentFolder::isInside("", "pic.png"));
    // By its spelling the path through the link lies inside the folder, but the link leads to
    // /etc, so links have to be followed before the comparison.
    std::filesystem::create_directory_symlink("/etc", folder.path / "link");
    EXPECT_FALSE(DocumentFolder::isInside(base, base + "link/passwd"));
}

TEST(SvgRoot, requests_wait_for_initialisation_and_are_answered_last_first)
{
    // The root is put together by hand so that requests can be made between registering the
    // objects and initObjects, a moment the builder does not offer.
    const auto root = SvgRoot::create(graphicElements::SceneGraph::create(), false);
    const auto a = SvgRect::create(root.get());
    const auto b = SvgRect::create(root.get());
    a->setId("a");
    b->setId("b");
    root->registerObject(a, "rect");
    root->registerObject(b, "rect");
    std::vector<std::string> answered;
    root->requestObject("#a", [&](const SvgObject::Ptr& o) { answered.push_back(o == a ? "a" : "?"); });
    root->requestObject("#b", [&](const SvgObject::Ptr& o) {
        answered.push_back(o == b ? "b" : "?");
        // A request made by a callback is answered in the same pass.
        root->requestObject("#a", [&](const SvgObject::Ptr&) { answered.push_back("again"); });
    });
    EXPECT_TRUE(answered.empty());
    root->initObjects();
    // Requests are taken from the end of the list. #b goes first, its callback adds a new request
    // for #a at the end, and that one is answered before the older #a: b, again, a.
    EXPECT_EQ(answered, (std::vector<std::string>{"b", "again", "a"}));
}

TEST(SvgBuilder, the_view_box_attribute_is_matched_exactly_and_only_stored)
{
    const auto root = buildText("<svg viewBox='0 0 10 10' width='100%' height='50'><rect id='r' width='5' height='5'/></svg>");
    EXPECT_EQ(root->getViewBox(), Rectangle(0, 0, 10, 10));
    // A width in percent is reported as 0, while the plain height of 50 is kept.
    EXPECT_EQ(root->getWidth(), 0.0);
    EXPECT_EQ(root->getHeight(), 50.0);
    // The view box brings no scaling with it: the root has no transformation, although 10 by 10
    // and the height of 50 differ.
    EXPECT_FALSE(root->getRelatedSceneGraph()->getTransformationRef(root->getGraphicElement()));
    // Unlike tag names, this attribute name depends on case: any other spelling leaves the view
    // box at its default rectangle.
    EXPECT_EQ(buildText("<svg viewbox='0 0 10 10'/>")->getViewBox(), Rectangle());
    EXPECT_EQ(buildText("<svg VIEWBOX='0 0 10 10'/>")->getViewBox(), Rectangle());
}
