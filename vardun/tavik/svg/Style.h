#pragma once
// The presentation style of one drawable thing. Every member may be not set (+infinity for numbers,
// an empty pointer for the dash), so styles can be layered. A plain copyable value: copies share the
// dash object.
//
// So far the style holds the members that the style-attribute setters of this layer fill: the fill
// and stroke opacities and the dash.

#include "vardun/tavik/Coordinate.h"
#include "vardun/tavik/Dash.h"

namespace vardun::tavik::svg {

class Style {
public:
    Style() = default;

    Coordinate getFillOpacity() const { return m_fillOpacity; }
    Style& setFillOpacity(Coordinate opacity)
    {
        m_fillOpacity = opacity;
        return *this;
    }
    Coordinate getStrokeOpacity() const { return m_strokeOpacity; }
    Style& setStrokeOpacity(Coordinate opacity)
    {
        m_strokeOpacity = opacity;
        return *this;
    }
    /// The dash, empty when not set.
    Dash::Ptr getDash() const { return m_dash; }
    Style& setDash(Dash::Ptr dash)
    {
        m_dash = std::move(dash);
        return *this;
    }

private:
    Coordinate m_fillOpacity = NONE;
    Coordinate m_strokeOpacity = NONE;
    Dash::Ptr m_dash;
};

}  // namespace vardun::tavik::svg
