#pragma once
// Places components one after the other from a moving insertion point, so that the components added
// to the selection line up in a row or a column. Held through shared pointers by the selection and
// its delegate. Window thread.

#include <memory>

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace kel::gui::components {

class IFormatter {
public:
    /// Stores the group size and reserves room for that many components. No caller sets one above 0;
    /// components are placed one by one whatever the size.
    virtual void setCount(int count) = 0;
    virtual int getCount() const = 0;
    /// Moves `component` (not empty) to the insertion point, advances the point past it and has the
    /// component redrawn.
    virtual void add(const vardun::tavik::components::AComponent::Ptr& component) = 0;
    /// The insertion point back to (0, 0).
    virtual void reset() = 0;
    virtual vardun::tavik::Point2D getLocation() const = 0;
    virtual void setLocation(const vardun::tavik::Point2D& location) = 0;

protected:
    ~IFormatter() = default;
};

}  // namespace kel::gui::components
