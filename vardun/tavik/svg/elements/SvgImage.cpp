/*
 * Creates image objects and fills in their opacity and file. The folder must be known before a
 * reference is set, so create copies it from the root straight away.
 */
#include "vardun/tavik/svg/elements/SvgImage.h"

#include "vardun/tavik/svg/DocumentFolder.h"
#include "vardun/tavik/svg/SvgReader.h"
#include "vardun/tavik/svg/SvgRoot.h"
#include "vardun/tavik/svg/values/ValueParsers.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgImage> SvgImage::create(SvgRoot* root)
{
    auto image = createJoined(std::shared_ptr<SvgImage>(new SvgImage()), root);
    if (root)
        image->m_folder = root->getFolder();
    return image;
}

void SvgImage::set(const std::string& value, OpacityStyle_tag)
{
    // Starting from 1 makes an empty or unreadable text reset the image to opaque.
    double opacity = 1.0;
    parseOpacity(value, opacity);
    m_image->opacity = opacity;
}

void SvgImage::set(const std::string& value, HRef_tag)
{
    // No separator is added, so the folder has to bring its own: "a/" and "b.png" give "a/b.png".
    const std::string path = m_folder + value;
    m_image->path = DocumentFolder::isInside(m_folder, path) ? path : std::string();
}

void SvgImage::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<units::Unit, X_tag, SvgImage>("x");
    reader.registerAttribute<units::Unit, Y_tag, SvgImage>("y");
    reader.registerAttribute<units::Unit, Width_tag, SvgImage>("width");
    reader.registerAttribute<units::Unit, Height_tag, SvgImage>("height");
    reader.registerAttribute<std::string, HRef_tag, SvgImage>("xlink:href");
}

}  // namespace vardun::tavik::svg
