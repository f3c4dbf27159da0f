/*
 * Draws a picture file, PNG or SVG, stretched into the element's rectangle. The first draw with a
 * usable area loads the file into a surface, which later draws and clones reuse, only scaled anew.
 * An SVG file is recorded by running a nested document through its own draw, which can reach
 * further pictures. A shared list of the files in progress stops such nesting from recursing
 * forever.
 */
#include "vardun/tavik/svg/graphicElements/content/Image.h"

#include "vardun/com/files/FileHandler.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/Image.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <vector>

namespace vardun::tavik::svg::graphicElements {

namespace {

// The SVG files being rendered right now, outermost first (window thread only).
std::vector<std::string>& filesBeingRendered()
{
    static std::vector<std::string> files;
    return files;
}

std::string identityOf(const std::string& path)
{
    // Different spellings of one path, such as "a/../b.svg" and "b.svg", must compare equal, or a
    // cycle would go unnoticed; on an error the path is compared as written.
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return error ? path : canonical.string();
}

bool isBeingRendered(const std::string& path)
{
    const auto& files = filesBeingRendered();
    return std::find(files.begin(), files.end(), identityOf(path)) != files.end();
}

// Entries nest strictly, so the destructor can drop the last one, also when an exception leaves
// the rendering.
struct RenderingScope {
    explicit RenderingScope(const std::string& path) { filesBeingRendered().push_back(identityOf(path)); }
    ~RenderingScope() { filesBeingRendered().pop_back(); }
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;
};

bool hasArea(const Rectangle& r)
{
    // NaN fails the comparisons with 0, infinity the finite checks; draw() relies on this before
    // it divides by a size.
    return r.getWidth() > 0.0 && r.getHeight() > 0.0 && std::isfinite(r.getWidth()) && std::isfinite(r.getHeight());
}

bool isSvgPath(const std::string& path) { return std::filesystem::path(path).extension() == ".svg"; }

}  // namespace

Image::Ptr Image::create()
{
    Ptr image(new Image());
    image->setSelf(image);
    return image;
}

GraphicElement::Ptr Image::clone()
{
    Ptr copy = create();
    copy->GraphicElement::operator=(*this);
    copy->m_surface = m_surface;
    copy->x = x;
    copy->y = y;
    copy->width = width;
    copy->height = height;
    copy->path = path;
    copy->opacity = opacity;
    return copy;
}

void Image::draw(const IDrawContext::Ptr& context)
{
    const units::Rectangle box{{x, y}, {width, height}};
    const Rectangle area = units::solveRectangle(box, context);
    // Without a size (missing, 0, negative, not finite) there is nothing to show.
    if (!hasArea(area))
        return;
    if (!m_surface) {
        // Tested before loading, since a null surface would bring the black placeholder; a picture
        // that contains itself draws nothing at that inner place.
        if (isSvgPath(path) && isBeingRendered(path))
            return;
        loadImage(area.getWidth(), area.getHeight());
    }
    // A failed load leaves the surface null, so the next draw tries the file again.
    if (!m_surface) {
        context->setFillColor(ColorRGBA(0, 0, 0, 1));
        context->rect(units::solveRectangle(box, context));
        context->fill();
        return;
    }
    const Rectangle size = m_surface->getSize();
    if (!hasArea(size))
        return;  // an SVG picture without ink
    context->translate(area.getOrigin());
    // Each axis scales on its own: a 200x100 picture in a 50x50 area gets 0.25 and 0.5, losing its
    // proportions.
    context->scale(Point2D(area.getWidth() / size.getWidth(), area.getHeight() / size.getHeight()));
    context->drawSurface(m_surface, opacity);
}

void Image::loadImage(double width, double height)
{
    if (isSvgPath(path)) {
        m_surface = renderSvgFile(path, width, height);
        return;
    }
    try {
        m_surface = getTavikFactory()->createImageSurface(vardun::com::FileHandler::create(path));
    } catch (const std::exception&) {
        m_surface = nullptr;  // not a PNG picture: the placeholder stands in for it
    }
}

ISurface::Ptr Image::renderSvgFile(const std::string& path, double width, double height)
{
    try {
        if (isBeingRendered(path))
            return nullptr;
        // Must span both load and draw, and follow the test above, which would otherwise find this
        // very entry.
        const RenderingScope scope(path);
        const auto image = svg::Image::create();
        image->load(path);
        image->setSize(Dimension(width, height), true);
        const auto surface = getTavikFactory()->createRecordingSurface();
        const auto context = getTavikFactory()->createContext(surface);
        context->clip(Rectangle(0, 0, width, height));
        image->draw(context);
        return surface;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace vardun::tavik::svg::graphicElements
