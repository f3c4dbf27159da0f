#pragma once
// The image element of a document: its rectangle and file go to an image graphic element. The
// reference is taken relative to the document's folder (joined as written) and refused, leaving the
// element without a file so that it shows its placeholder, when the result leaves that folder.

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/content/Image.h"

namespace vardun::tavik::svg {

class SvgImage : public SvgObject {
public:
    struct X_tag {};
    struct Y_tag {};
    struct Width_tag {};
    struct Height_tag {};
    struct HRef_tag {};
    using SvgObject::set;

    /// Copies the root's folder when a root is given.
    static std::shared_ptr<SvgImage> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_image; }
    /// The image's own opacity; the style is not touched.
    void set(const std::string& value, OpacityStyle_tag) override;
    virtual void set(const std::string& value, HRef_tag);
    virtual void set(const units::Unit& value, Height_tag) { m_image->height = value; }
    virtual void set(const units::Unit& value, Width_tag) { m_image->width = value; }
    virtual void set(const units::Unit& value, Y_tag) { m_image->y = value; }
    virtual void set(const units::Unit& value, X_tag) { m_image->x = value; }

    const graphicElements::Image::Ptr& getImage() const { return m_image; }

private:
    SvgImage() : m_image(graphicElements::Image::create()) {}

    std::string m_folder;
    const graphicElements::Image::Ptr m_image;
};

}  // namespace vardun::tavik::svg
