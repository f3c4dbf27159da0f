#pragma once
// The toolkit's scroll bar over a bounded range model: a track with a thumb (value and extent) and,
// when the look and feel wants them, an arrow button at each end. Drawn and driven by the delegate
// filed for Scrollbar (BasicScrollbarUI in the basic look and feel); derived classes that keep
// createUI get the same delegate.

#include <cstdint>
#include <memory>

#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/scrolling/AScrollbar.h"

namespace vardun::tavik::components {

class Scrollbar : public AScrollbar<DefaultBoundedRangeModel> {
public:
    using Ptr = std::shared_ptr<Scrollbar>;

    /// Throws IllegalArgumentException when `orientation` is neither HORIZONTAL nor VERTICAL.
    static Ptr create(std::int32_t orientation, Coordinate value, Coordinate extent, Coordinate minimum,
                      Coordinate maximum)
    {
        return createComponent<Scrollbar>(orientation, value, extent, minimum, maximum);
    }
    static Ptr create(std::int32_t orientation = VERTICAL) { return create(orientation, 0, 10, 0, 100); }
    ~Scrollbar() override;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

protected:
    friend class AComponent;
    /// Unit increment 1, block increment the extent (1 for an empty extent); value, extent, minimum
    /// and maximum are set in this order, each clamped by the model.
    Scrollbar(std::int32_t orientation, Coordinate value, Coordinate extent, Coordinate minimum, Coordinate maximum);
};

}  // namespace vardun::tavik::components
