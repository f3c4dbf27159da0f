/*
 * Keeps one path element and passes the points to it. The class derives from SvgObject, not from
 * SvgPolyline, and shares only that class's static conversion.
 */
#pragma once
// The polygon element: a polyline whose path is closed.

#include "vardun/tavik/svg/elements/SvgPolyline.h"

namespace vardun::tavik::svg {

class SvgPolygon : public SvgObject {
public:
    struct Points_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgPolygon> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_path; }
    virtual void set(const std::vector<double>& points, Points_tag);

    const graphicElements::Path::Ptr& getPath() const { return m_path; }

private:
    SvgPolygon() : m_path(graphicElements::Path::create()) {}
    // Made with the object and never replaced, so later points reach the same path.
    const graphicElements::Path::Ptr m_path;
};

}  // namespace vardun::tavik::svg
