#pragma once
// The path element: the instructions read from its d attribute go to a path element.

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/shapes/Path.h"

namespace vardun::tavik::svg {

class SvgPath : public SvgObject {
public:
    struct D_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgPath> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_path; }
    virtual void set(const PathInstructions& value, D_tag);

    const graphicElements::Path::Ptr& getPath() const { return m_path; }

private:
    SvgPath() : m_path(graphicElements::Path::create()) {}
    const graphicElements::Path::Ptr m_path;
};

}  // namespace vardun::tavik::svg
