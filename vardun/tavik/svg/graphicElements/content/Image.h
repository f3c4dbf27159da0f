#pragma once
// The image element: shows an image file over its rectangle. The picture is loaded on the first
// draw (".svg" files are built and rendered to a surface of the element's size, other files are
// read as PNG) and kept; while none can be loaded the rectangle is filled opaque black, and loading
// is tried again on the next draw. An SVG file that is already being rendered further up (a document
// showing itself, directly or through others) draws nothing at the inner level.

#include "vardun/tavik/drawing/ISurface.h"
#include "vardun/tavik/svg/graphicElements/GraphicElement.h"
#include "vardun/tavik/svg/units/Unit.h"

#include <string>

namespace vardun::tavik::svg::graphicElements {

class Image : public GraphicElement {
public:
    using Ptr = std::shared_ptr<Image>;

    /// No picture, all lengths 0, no path, opacity 1.
    static Ptr create();

    void draw(const IDrawContext::Ptr& context) override;
    std::string toString() override { return "Image"; }
    /// Shares the picture.
    GraphicElement::Ptr clone() override;

    void setSurface(const ISurface::Ptr& surface) { m_surface = surface; }
    const ISurface::Ptr& getSurface() const { return m_surface; }
    /// Loads the picture from the path for the given size (see the class comment).
    void loadImage(double width, double height);
    /// The SVG file rendered at the size into a recording surface; empty on any failure.
    static ISurface::Ptr renderSvgFile(const std::string& path, double width, double height);

    units::Unit x;
    units::Unit y;
    units::Unit width;
    units::Unit height;
    std::string path;
    double opacity = 1.0;

protected:
    Image() = default;

private:
    ISurface::Ptr m_surface;
};

}  // namespace vardun::tavik::svg::graphicElements
