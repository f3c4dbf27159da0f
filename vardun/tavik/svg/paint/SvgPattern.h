#pragma once
// The pattern element: a paint source whose content (the elements below its compound) is rendered
// into a tile of its width and height, repeated in both directions, with patternTransform as the
// paint's matrix (read inverted: it maps user space to pattern space). Every reference renders the
// tile again. Tiles wider or higher than kMaxTileSide (or not finite) are left empty.

#include "vardun/tavik/svg/graphicElements/content/Compound.h"
#include "vardun/tavik/svg/paint/SvgPatternBase.h"
#include "vardun/tavik/svg/units/Unit.h"
#include "vardun/tavik/svg/values/SvgPatternMatrix.h"

namespace vardun::tavik::svg {

class SvgPattern : public SvgPatternBase {
public:
    struct X_tag {};
    struct Y_tag {};
    struct Width_tag {};
    struct Height_tag {};
    struct Transform_tag {};
    using SvgObject::set;

    static constexpr int kMaxTileSide = 4096;

    static std::shared_ptr<SvgPattern> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    graphicElements::GraphicElement::Ptr getGraphicElement() override { return m_compound; }
    IPattern::Ptr createPattern() override;
    virtual void set(const SvgPatternMatrix& value, Transform_tag) { m_patternTransform = value; }
    virtual void set(const units::Unit& value, Height_tag) { m_height = value; }
    virtual void set(const units::Unit& value, Width_tag) { m_width = value; }
    virtual void set(const units::Unit& value, Y_tag) { m_y = value; }
    virtual void set(const units::Unit& value, X_tag) { m_x = value; }

private:
    SvgPattern() : m_compound(graphicElements::Compound::create()) {}

    units::Unit m_x;
    units::Unit m_y;
    units::Unit m_width;
    units::Unit m_height;
    SvgPatternMatrix m_patternTransform;
    const graphicElements::Compound::Ptr m_compound;
};

}  // namespace vardun::tavik::svg
