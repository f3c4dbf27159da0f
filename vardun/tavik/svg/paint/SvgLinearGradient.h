#pragma once
// The linearGradient element: a linear paint from (x1, y1) to (x2, y2), taken as bare numbers (units
// are not resolved); the drawing stretches the paint's extent over the painted shape, so only the
// relative positions matter. Defaults 0%, 0%, 100%, 0%: across the shape from left to right.

#include "vardun/tavik/svg/paint/SvgGradient.h"
#include "vardun/tavik/svg/units/Unit.h"

namespace vardun::tavik::svg {

class SvgLinearGradient : public SvgGradient {
public:
    struct X1_tag {};
    struct Y1_tag {};
    struct X2_tag {};
    struct Y2_tag {};
    using SvgObject::set;

    static std::shared_ptr<SvgLinearGradient> create(SvgRoot* root);
    static void registerAttributes(SvgReader& reader);

    IPattern::Ptr createPattern() override;
    virtual void set(const units::Unit& value, Y2_tag) { m_y2 = value; }
    virtual void set(const units::Unit& value, X2_tag) { m_x2 = value; }
    virtual void set(const units::Unit& value, Y1_tag) { m_y1 = value; }
    virtual void set(const units::Unit& value, X1_tag) { m_x1 = value; }

private:
    SvgLinearGradient() = default;

    units::Unit m_x1{0, units::Unit::PERCENT};
    units::Unit m_y1{0, units::Unit::PERCENT};
    units::Unit m_x2{100, units::Unit::PERCENT};
    units::Unit m_y2{0, units::Unit::PERCENT};
};

}  // namespace vardun::tavik::svg
