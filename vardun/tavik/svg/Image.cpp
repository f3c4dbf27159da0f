/*
 * Turns a file or text into an object tree, with a new SvgBuilder for each load, and keeps the
 * tree's root. Drawing and measuring start from that root: its scene graph paints, its width and
 * height give the document's size. While the root is empty, the methods do nothing or return empty
 * values.
 */
#include "vardun/tavik/svg/Image.h"

#include "vardun/math/Transform2D.h"
#include "vardun/tavik/svg/SvgBuilder.h"
#include "vardun/tavik/svg/SvgRoot.h"

namespace vardun::tavik::svg {

namespace {

// Made at start-up, lives until the process ends.
const std::string kReplacementDocument =
    "<?xml version=\"1.0\" standalone=\"no\"?>\n"
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
    "<svg width=\"50\" height=\"50\" xmlns=\"http://www.w3.org/2000/svg\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\">\n"
    "    <rect x='0' y='0' width='100%' height='100%' stroke='none' fill='black'/>\n"
    "</svg>\n";

}  // namespace

Image::Ptr Image::create() { return Ptr(new Image()); }

const std::string& Image::getReplacementDocument() { return kReplacementDocument; }

void Image::load(const std::string& path)
{
    try {
        SvgBuilder builder;
        m_root = builder.buildFile(path);
    } catch (...) {
        // The square is in place before the error leaves, so a caller that catches it can still
        // draw and measure, and does not go on showing the previous document.
        loadString(kReplacementDocument);
        throw;
    }
}

void Image::loadString(const std::string& text)
{
    SvgBuilder builder;
    // The assignment happens only after buildString has returned, so a throw leaves m_root
    // untouched.
    m_root = builder.buildString(text);
}

graphicElements::SceneGraph::Ptr Image::getSceneGraph() const
{
    return m_root ? m_root->getRelatedSceneGraph() : nullptr;
}

void Image::draw(const IDrawContext::Ptr& context)
{
    if (const auto graph = getSceneGraph())
        graph->draw(context);
}

Rectangle Image::getBoundingBox(const IDrawContext::Ptr& /*context*/)
{
    const auto root = std::dynamic_pointer_cast<SvgRoot>(m_root);
    return root ? Rectangle(0, 0, root->getWidth(), root->getHeight()) : Rectangle(0, 0, 0, 0);
}

// The factors come from the document's own size, not from an earlier call: 50 x 50 set to 200 x
// 100 gives 4 and 2. Without stretch the size only serves for measuring the boxes.
void Image::setSize(const Dimension& size, bool stretch)
{
    const auto root = std::dynamic_pointer_cast<SvgRoot>(m_root);
    const auto graph = getSceneGraph();
    if (!root || !graph || size.width == 0.0 || size.height == 0.0)
        return;
    // A document without a size of its own cannot be stretched: the factor would be infinite.
    if (stretch && root->getWidth() != 0.0 && root->getHeight() != 0.0)
        graph->setTransformation(graph->getRootElement(),
                                 math::scale2D(size.width / root->getWidth(), size.height / root->getHeight()));
    graph->clearBoundingBoxes();
    graph->updateBoundingBoxes(size.width, size.height);
}

}  // namespace vardun::tavik::svg
