#pragma once
// The polyline and polygon elements: their points become a path of one move and one line-to
// instruction over all the numbers (the polygon closes it).

#include "vardun/tavik/svg/SvgObject.h"
#include "vardun/tavik/svg/graphicElements/shapes/Path.h"

#include <vector>

namespace vardun::tavik::svg {

class SvgPolyline : public SvgObject {
public:
    struct Points_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgPolyline> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_path; }
    virtual void set(const std::vector<double>& points, Points_tag);

    const graphicElements::Path::Ptr& getPath() const { return m_path; }

    /// M(x, y) then L(all the numbers), and Z when closed; empty for no numbers.
    static PathInstructions pointsToInstructions(const std::vector<double>& points, bool closed);

private:
    SvgPolyline() : m_path(graphicElements::Path::create()) {}

private:
    const graphicElements::Path::Ptr m_path;
};

}  // namespace vardun::tavik::svg
