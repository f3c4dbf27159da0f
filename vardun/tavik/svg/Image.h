#pragma once
// One SVG document as a drawable: loaded from a file or a text with the SVG builder and drawn through
// its scene graph. A file that cannot be built is replaced by a built-in 50 x 50 black square and the
// error is passed on. Window thread only.

#include "vardun/tavik/drawing/IDrawable.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/svg/SvgObject.h"

#include <memory>
#include <string>

namespace vardun::tavik::svg {

class Image : public IDrawable {
public:
    using Ptr = std::shared_ptr<Image>;

    /// An image without a document.
    static Ptr create();

    /// Builds the file; on any failure holds the black square and rethrows the error unchanged.
    void load(const std::string& path);
    /// Builds the text; on failure the error passes and the document in force stays.
    void loadString(const std::string& text);

    /// The document root (an SvgRoot), empty before a load.
    const SvgObject::Ptr& getSvgObject() const { return m_root; }
    /// The document's scene graph, empty before a load.
    graphicElements::SceneGraph::Ptr getSceneGraph() const;

    /// Draws the scene graph; nothing before a load. The context's state is not saved here.
    void draw(const IDrawContext::Ptr& context) override;
    /// (0, 0, document width, document height); the empty box before a load.
    Rectangle getBoundingBox(const IDrawContext::Ptr& context) override;
    std::string toString() override { return "svg.Image"; }
    /// With a non-zero size: stretches the root element to it (when asked and the document has a
    /// size) and measures the bounding boxes again.
    virtual void setSize(const Dimension& size, bool stretch);

    /// The built-in replacement document.
    static const std::string& getReplacementDocument();

private:
    Image() = default;

    SvgObject::Ptr m_root;
};

}  // namespace vardun::tavik::svg
