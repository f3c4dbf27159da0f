#pragma once
// The radialGradient element: a radial paint from the focus (fx, fy) with radius 0 to the circle at
// (cx, cy) with radius r, taken as bare numbers and stretched over the painted shape like a linear
// gradient. Every length defaults to 50%.

#include "vardun/tavik/svg/paint/SvgGradient.h"
#include "vardun/tavik/svg/units/Unit.h"

namespace vardun::tavik::svg {

class SvgRadialGradient : public SvgGradient {
public:
    struct CX_tag {};
    struct CY_tag {};
    struct FX_tag {};
    struct FY_tag {};
    struct R_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgRadialGradient> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    IPattern::Ptr createPattern() override;
    virtual void set(const units::Unit& value, R_tag) { m_r = value; }
    virtual void set(const units::Unit& value, FY_tag) { m_fy = value; }
    virtual void set(const units::Unit& value, FX_tag) { m_fx = value; }
    virtual void set(const units::Unit& value, CY_tag) { m_cy = value; }
    virtual void set(const units::Unit& value, CX_tag) { m_cx = value; }

private:
    SvgRadialGradient() = default;

    units::Unit m_cx{50, units::Unit::PERCENT};
    units::Unit m_cy{50, units::Unit::PERCENT};
    units::Unit m_fx{50, units::Unit::PERCENT};
    units::Unit m_fy{50, units::Unit::PERCENT};
    units::Unit m_r{50, units::Unit::PERCENT};
};

}  // namespace vardun::tavik::svg
