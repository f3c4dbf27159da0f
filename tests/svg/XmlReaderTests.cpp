// The generic XML-to-object reader and the XML layer under it, with a small object family of their
// own: what is created, in which order children, attributes, texts and signals arrive, and how bad
// documents fail.

#include <gtest/gtest.h>

#include "vardun/xml/DefaultAddObject.h"
#include "vardun/xml/DefaultXmlTextSetter.h"
#include "vardun/xml/SharedWithClosure.h"
#include "vardun/xml/TaggedAttributeSetterPolicy.h"
#include "vardun/xml/XML2Object.h"
#include "vardun/xml/XmlException.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace xml_test {

// One journal is shared by all nodes of a test, so the order of its entries is the order of calls
// across objects.
struct Journal {
    std::vector<std::string> entries;
};

// A base with a log of everything that reaches it.
class Node {
public:
    // Empty types that tell apart setters taking the same value type, such as the doubles for size
    // and width.
    struct Name_tag {};
    struct Size_tag {};
    virtual ~Node() = default;
    virtual void addChild(const std::shared_ptr<Node>& child)
    {
        children.push_back(child);
        log("child");
    }
    // Not logged, so texts do not appear in the expected journals.
    virtual void setXmlText(const std::string& t) { text = t; }
    virtual void set(const std::string& value, Name_tag) { log("name=" + value); }
    virtual void set(const double& value, Size_tag) { log("size=" + std::to_string(value)); }
    // Needs the journal pointer to be set first; the create() functions do that.
    void log(const std::string& what) { journal->entries.push_back(kind + ":" + what); }

    std::string kind;
    Journal* journal = nullptr;
    std::string text;
    std::vector<std::shared_ptr<Node>> children;
};

class Box : public Node {
public:
    // Declaring another set() in the class would hide the inherited overloads, hence the
    // using-declaration that follows.
    struct Width_tag {};
    using Node::set;
    static std::shared_ptr<Box> create(Journal* journal)
    {
        auto box = std::make_shared<Box>();
        box->kind = "box";
        box->journal = journal;
        return box;
    }
    void set(const double& value, Width_tag) { log("width=" + std::to_string(value)); }
};

class Circle : public Node {
public:
    // A different type from Box's tag of the same name, so "width" can be registered once for each
    // class.
    struct Width_tag {};
    using Node::set;
    static std::shared_ptr<Circle> create(Journal* journal)
    {
        auto circle = std::make_shared<Circle>();
        circle->kind = "circle";
        circle->journal = journal;
        return circle;
    }
    // The different wording shows in the journal which class's setter was reached.
    void set(const double& value, Width_tag) { log("circle-width=" + std::to_string(value)); }
};

// The tag takes no part in the reading. Extraction accepts a leading number, so "2.5px" gives 2.5,
// and stores 0 when a double cannot be read.
template <class V, class Tag>
void readTaggedValue(std::istream& in, V& value, Tag)
{
    in >> value;
}

using Reader = vardun::xml::XML2Object<Node, vardun::xml::SharedWithClosure<Journal*>::Creator,
                                       vardun::xml::DefaultAddObject, vardun::xml::DefaultXmlTextSetter,
                                       vardun::xml::TaggedAttributeSetterPolicy>;

struct XmlReader : ::testing::Test {
    XmlReader()
    {
        reader.registerObject<Box>("Box");
        reader.registerObject<Circle>("box");  // second filing of the same lower-cased tag: ignored
        reader.registerObject<Circle>("circle");
        reader.registerAttribute<std::string, Node::Name_tag, Node>("name");
        reader.registerAttribute<double, Node::Size_tag, Node>("size");
        // The last type argument names the class that owns the setter, which lets one attribute
        // name serve two unrelated classes.
        reader.registerAttribute<double, Box::Width_tag, Box>("width");
        reader.registerAttribute<double, Circle::Width_tag, Circle>("width");
        // The closure is the argument that create() takes, so it must be set before anything is
        // built.
        reader.setClosure(&journal);
        reader.connectObjectCreated([this](const std::shared_ptr<Node>& node, const std::string& tag) {
            node->log("created as " + tag);
        });
    }
    // The root is supplied ready-made, so the tag "doc" needs no registration. Its kind is changed
    // to keep its entries apart from those of ordinary boxes.
    std::shared_ptr<Node> build(const std::string& text)
    {
        root = Box::create(&journal);
        root->kind = "root";
        return reader.buildStringWithRoot(text, root);
    }

    // Declared before the reader and the root so that it is destroyed after them; nodes hold a
    // plain pointer to it.
    Journal journal;
    Reader reader;
    std::shared_ptr<Node> root;
};

TEST_F(XmlReader, children_are_joined_before_attributes_and_signals_come_in_post_order)
{
    build("<doc size='3'><BOX name='a' width='1'/><circle width='2'><box/></circle></doc>");
    // A child gets its attributes and its signal before it joins its parent, and the parent's own
    // attributes wait until its children are in. The inner box is therefore complete before the
    // circle's width is set, and the root's size comes near the end. The signal passes the tag as
    // written, "BOX".
    const std::vector<std::string> expected = {
        "box:name=a",  "box:width=1.000000", "box:created as BOX",
        "root:child",  "box:created as box", "circle:child",
        "circle:circle-width=2.000000",      "circle:created as circle",
        "root:child",  "root:size=3.000000", "root:created as doc"};
    EXPECT_EQ(journal.entries, expected);
}

TEST_F(XmlReader, unknown_tags_drop_their_whole_subtree_and_prefixes_are_not_stripped)
{
    build("<doc><foo><box/></foo><x:box/><box name='kept'/></doc>");
    ASSERT_EQ(root->children.size(), 1u);
    // Had the box inside foo been created, its "created as box" entry would stand first.
    EXPECT_EQ(journal.entries.front(), "box:name=kept");
}

TEST_F(XmlReader, attribute_names_are_exact_and_setters_reach_only_their_class)
{
    // Tags match in any case but attributes do not, so Name and WIDTH leave no entry. Unreadable
    // numbers still reach the setter, as 0.
    build("<doc><box Name='x' WIDTH='9' size='2.5px'/><circle size='abc' width='1e'/></doc>");
    const std::vector<std::string> expected = {
        "box:size=2.500000", "box:created as box",
        "root:child",
        "circle:size=0.000000", "circle:circle-width=0.000000", "circle:created as circle",
        "root:child", "root:created as doc"};
    EXPECT_EQ(journal.entries, expected);
}

TEST_F(XmlReader, leading_text_is_condensed_and_only_taken_from_a_first_text_node)
{
    // Plain text loses its outer blanks and has inner runs joined, while CDATA is kept as it
    // stands. In the second box the comment comes first, so the text after it is not taken.
    build("<doc><box>  two   words\n here </box><box><!-- c -->late</box><box><![CDATA[ raw ]]></box></doc>");
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(root->children[0]->text, "two words here");
    EXPECT_EQ(root->children[1]->text, "");
    EXPECT_EQ(root->children[2]->text, " raw ");
}

TEST_F(XmlReader, parse_and_load_failures_carry_their_texts)
{
    // Other exception types pass through and fail the test. The closing "no exception" text makes
    // a missing throw fail the comparison too.
    const auto messageOf = [](auto&& action) {
        try {
            action();
        } catch (const vardun::xml::XmlException& e) {
            return std::string(e.what());
        }
        return std::string("no exception");
    };
    // rfind() with position 0 can match only at the start, so this checks the prefix and leaves
    // the parser's own wording open.
    EXPECT_EQ(messageOf([&] { build(""); }).rfind("Error parsing xml.", 0), 0u);
    EXPECT_EQ(messageOf([&] { build("<doc><box></doc>"); }).rfind("Error parsing xml.\nDescription: ", 0), 0u);
    // A lone comment is well-formed enough to parse; the failure comes from the lack of a root
    // element.
    EXPECT_EQ(messageOf([&] { build("<!-- only a comment -->"); }), "No child element found in the document.");
    const std::string missing = messageOf([&] { reader.buildFileWithRoot("/nonexistent/doc.xml", Box::create(&journal)); });
    EXPECT_EQ(missing.rfind("Couldn't load /nonexistent/doc.xml", 0), 0u);
}

TEST_F(XmlReader, a_file_with_carriage_returns_builds_like_its_text)
{
    const std::string path = ::testing::TempDir() + "xml_reader_cr.xml";
    {
        // Binary mode keeps the carriage returns exactly as written on every platform, and the
        // enclosing block closes the file before the reader opens it.
        std::ofstream out(path, std::ios::binary);
        out << "<doc>\r\n<box name='a'>x\r\ny</box>\r</doc>";
    }
    root = Box::create(&journal);
    reader.buildFileWithRoot(path, root);
    ASSERT_EQ(root->children.size(), 1u);
    // The line break "\r\n" counts as one run of white space and becomes a single space.
    EXPECT_EQ(root->children[0]->text, "x y");
    std::remove(path.c_str());
}

TEST(XmlNesting, depth_is_measured_as_the_parser_nests_and_deep_documents_are_refused)
{
    using vardun::xml::Document;
    struct Case {
        std::string text;
        int depth;
    };
    // Siblings do not add depth. Tags inside attribute values, comments, CDATA and processing
    // instructions do not count, and a quoted "/>" does not close its element. End tags without a
    // start must not push the count below zero, or the last row would give 0 instead of 2.
    const std::vector<Case> cases = {
        {"<a/>", 1},
        {"<a><b><c/></b></a>", 3},
        {"<a><b/><b/><b/></a>", 2},
        {"<a x='<b><b>'><!-- <b><b> --><![CDATA[<b><b>]]><?pi <b> ?></a>", 1},
        {"<a x=\"/>\"><a x='/>'><a/></a></a>", 3},
        {"</x></x><a><a/></a>", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Document::measureNesting(c.text, 1000), c.depth) << c.text;

    // None of these elements is closed, yet the error must name the depth and not the missing end
    // tags.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    Document document;
    try {
        document.parse(deep);
        FAIL() << "deep document accepted";
    } catch (const vardun::xml::XmlException& e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than 256"), std::string::npos);
    }
    // Exactly the maximum depth is still accepted, and by the same Document that has just refused
    // the deep text.
    std::string fine;
    for (int i = 0; i < Document::kMaxNesting; ++i)
        fine += "<g>";
    for (int i = 0; i < Document::kMaxNesting; ++i)
        fine += "</g>";
    EXPECT_NO_THROW(document.parse(fine));
}

}  // namespace xml_test
